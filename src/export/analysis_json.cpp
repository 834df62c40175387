/*
 * Turns analysis results into JSON trees: the diagnostics of each reflection, the figures of merit
 * and the data warnings. The builders keep no state and return new values, so none depends on
 * another having run first. Floating-point values go through number(), which gives null for what
 * JSON cannot hold. An ordered_json object keeps its keys in insertion order, so the order of the
 * assignments below is the order a reader of the output sees.
 */
#include "export/analysis_json.hpp"

#include <cmath>  // for isfinite
#include <string>

namespace latfit::exporting {

namespace {

using nlohmann::ordered_json;

// JSON has no NaN or infinity; both become null here.
ordered_json number(double x) {
  return std::isfinite(x) ? ordered_json(x) : ordered_json(nullptr);
}

// An absent value and a present one that is not finite both give null, so the output does not tell
// them apart.
ordered_json number(const std::optional<double>& x) {
  return x ? number(*x) : ordered_json(nullptr);
}

// The enumerator's value is the index, so the names must stand in the enum's order and p must lie
// in 0 to 6.
const char* name(analysis::CellParameter p) {
  static constexpr const char* kNames[] = {"a", "b", "c", "alpha", "beta", "gamma", "V"};
  return kNames[static_cast<std::size_t>(p)];
}

const char* status_text(analysis::DiagnosticsStatus status) {
  switch (status) {
    case analysis::DiagnosticsStatus::ok:
      return "ok";
    case analysis::DiagnosticsStatus::invalid_system:
      return "invalid crystal system";
    case analysis::DiagnosticsStatus::too_few:
      return "fewer reflections than parameters";
    case analysis::DiagnosticsStatus::non_finite:
      return "values that are not finite";
    case analysis::DiagnosticsStatus::singular_design:
      return "singular design matrix";
  }
  // Reached only by a value that matches no case above.
  return "";
}

}  // namespace

// A reflection with both flags counts once. One that only fixes a parameter is not counted, though
// diagnostics_json still lists that among its flags.
int flagged_count(const analysis::Diagnostics& diagnostics) {
  int count = 0;
  for (const auto& r : diagnostics.reflections)
    if (r.high_leverage || r.large_residual) ++count;
  return count;
}

ordered_json diagnostics_json(const analysis::Diagnostics& d) {
  ordered_json out;
  out["status"] = status_text(d.status);
  out["observations"] = d.observations;
  out["parameters"] = d.parameters;
  out["leverage_limit"] = number(d.leverage_limit);
  out["error_of_fit"] = number(d.error_of_fit);
  out["flagged"] = flagged_count(d);
  ordered_json rows = ordered_json::array();
  for (std::size_t i = 0; i < d.reflections.size(); ++i) {
    const analysis::ReflectionDiagnostics& r = d.reflections[i];
    ordered_json row;
    row["reflection"] = i + 1;
    row["leverage"] = number(r.leverage);
    row["standardized_residual"] = number(r.standardized_residual);
    row["rstudent"] = number(r.rstudent);
    row["cooks_distance"] = number(r.cooks_distance);
    ordered_json deletion = ordered_json::object();
    // Stops at the shorter list, so each shift written has a parameter name; with no shifts the
    // member is an empty object, not null.
    for (std::size_t k = 0; k < r.deletion_shift.size() && k < d.cell_parameters.size(); ++k)
      deletion[name(d.cell_parameters[k])] = number(r.deletion_shift[k]);
    row["deletion_shift"] = deletion;
    ordered_json flags = ordered_json::array();
    if (r.high_leverage) flags.push_back("leverage");
    if (r.large_residual) flags.push_back("rstudent");
    if (r.fixes_parameter) flags.push_back("fixes a parameter");
    row["flags"] = flags;
    rows.push_back(row);
  }
  out["reflections"] = rows;
  return out;
}

ordered_json figures_of_merit_json(const analysis::FiguresOfMerit& f) {
  ordered_json out;
  // Both keys are present in every result: a figure that was not computed is null, not left out.
  if (f.de_wolff) {
    out["de_wolff"] = {{"N", f.de_wolff->lines},
                       {"value", number(f.de_wolff->value)},
                       {"q_last", number(f.de_wolff->q_last)},
                       {"mean_abs_delta_q", number(f.de_wolff->mean_abs_delta_q)},
                       {"calculated_lines", f.de_wolff->calculated_lines}};
  } else {
    out["de_wolff"] = nullptr;
  }
  if (f.smith_snyder) {
    out["smith_snyder"] = {
        {"N", f.smith_snyder->lines},
        {"value", number(f.smith_snyder->value)},
        {"mean_abs_delta_two_theta", number(f.smith_snyder->mean_abs_delta_two_theta)},
        {"possible_lines", f.smith_snyder->possible_lines}};
  } else {
    out["smith_snyder"] = nullptr;
  }
  return out;
}

ordered_json warnings_json(const std::vector<DataWarning>& warnings) {
  ordered_json out = ordered_json::array();
  for (const DataWarning& w : warnings) {
    ordered_json item;
    item["line"] = w.line == 0 ? ordered_json(nullptr) : ordered_json(w.line);
    item["text"] = describe(w);
    out.push_back(item);
  }
  return out;
}

}  // namespace latfit::exporting
