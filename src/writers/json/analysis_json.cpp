/*
 * Puts the results of the analysis into JSON in two ways. write_diagnostics and
 * write_figures_of_merit stream one complete object each into the caller's JsonWriter, while
 * warnings_json builds an ordered_json array and returns it. In the streamed objects a key must be
 * followed by exactly one value, which is why finite_or_null writes a null where a number is
 * absent or not finite instead of leaving the member out.
 */
#include "json/analysis_json.hpp"

#include <array>
#include <cmath>  // for isfinite
#include <string>

#include "notation/cell_names.hpp"

namespace latfit::json {

namespace {

using nlohmann::ordered_json;

// The table is built once at compile time, so the returned reference stays valid for the whole
// run.
const JsonName& json_name(analysis::CellParameter p) {
  static constexpr auto kNames = [] {
    const auto& n = notation::kCellParameterNames;
    return std::array<JsonName, 7>{JsonName(n[0].name), JsonName(n[1].name), JsonName(n[2].name),
                                   JsonName(n[3].name), JsonName(n[4].name), JsonName(n[5].name),
                                   JsonName(n[6].name)};
  }();
  // The enumerator's value is the index, so the order of CellParameter must match that of
  // kCellParameterNames, and values must stay within 0 to 6.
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
  // Reached only by a value that is none of the enumerators. With no default in the switch,
  // compilers can warn when a new status has no text.
  return "";
}

// Not recorded among the writer's non-finite places: these members are null by definition.
void finite_or_null(JsonWriter& w, double x) {
  std::isfinite(x) ? w.number(x) : w.null();
}

// An empty optional and one holding NaN or an infinity both come out as null, so a reader cannot
// tell them apart.
void finite_or_null(JsonWriter& w, const std::optional<double>& x) {
  x ? finite_or_null(w, *x) : w.null();
}

}  // namespace

// Reflections that only fix a parameter are not counted, though their flags array is not empty.
// The number can therefore be smaller than that of reflections with flags.
int flagged_count(const analysis::Diagnostics& diagnostics) {
  int count = 0;
  for (const auto& r : diagnostics.reflections)
    if (r.high_leverage || r.large_residual) ++count;
  return count;
}

void write_diagnostics(JsonWriter& w, const analysis::Diagnostics& d) {
  w.begin_object();
  w.key("status").string(status_text(d.status));
  w.key("observations").integer(d.observations);
  w.key("parameters").integer(d.parameters);
  w.key("leverage_limit");
  finite_or_null(w, d.leverage_limit);
  w.key("error_of_fit");
  finite_or_null(w, d.error_of_fit);
  w.key("flagged").integer(flagged_count(d));
  w.key("reflections");
  // As JsonWriter::value lays arrays out: on one line unless they hold containers.
  w.begin_array(d.reflections.empty() ? JsonWriter::Layout::one_line : JsonWriter::Layout::lines);
  for (std::size_t i = 0; i < d.reflections.size(); ++i) {
    const analysis::ReflectionDiagnostics& r = d.reflections[i];
    w.begin_object();
    // Numbered from 1 in the output: the reflection at index 0 is written as 1.
    w.key("reflection").integer(static_cast<std::int64_t>(i + 1));
    w.key("leverage");
    finite_or_null(w, r.leverage);
    w.key("standardized_residual");
    finite_or_null(w, r.standardized_residual);
    w.key("rstudent");
    finite_or_null(w, r.rstudent);
    w.key("cooks_distance");
    finite_or_null(w, r.cooks_distance);
    w.key("deletion_shift");
    w.begin_object();
    // Shift k belongs to cell parameter k. The loop stops at the shorter of the two lists, so a
    // reflection without shifts gets an empty object.
    for (std::size_t k = 0; k < r.deletion_shift.size() && k < d.cell_parameters.size(); ++k) {
      w.key(json_name(d.cell_parameters[k]));
      finite_or_null(w, r.deletion_shift[k]);
    }
    w.end_object();
    w.key("flags");
    w.begin_array(JsonWriter::Layout::one_line);
    if (r.high_leverage) w.string("leverage");
    if (r.large_residual) w.string("rstudent");
    if (r.fixes_parameter) w.string("fixes a parameter");
    w.end_array();
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

void write_figures_of_merit(JsonWriter& w, const analysis::FiguresOfMerit& f) {
  w.begin_object();
  w.key("de_wolff");
  // The member is there even without a result, as null, so readers can rely on the key; the same
  // holds for smith_snyder.
  if (f.de_wolff) {
    w.begin_object();
    w.key("N").integer(f.de_wolff->lines);
    w.key("value");
    finite_or_null(w, f.de_wolff->value);
    w.key("q_last");
    finite_or_null(w, f.de_wolff->q_last);
    w.key("mean_abs_delta_q");
    finite_or_null(w, f.de_wolff->mean_abs_delta_q);
    w.key("calculated_lines").integer(f.de_wolff->calculated_lines);
    w.end_object();
  } else {
    w.null();
  }
  w.key("smith_snyder");
  if (f.smith_snyder) {
    w.begin_object();
    w.key("N").integer(f.smith_snyder->lines);
    w.key("value");
    finite_or_null(w, f.smith_snyder->value);
    w.key("mean_abs_delta_two_theta");
    finite_or_null(w, f.smith_snyder->mean_abs_delta_two_theta);
    w.key("possible_lines").integer(f.smith_snyder->possible_lines);
    w.end_object();
  } else {
    w.null();
  }
  w.end_object();
}

ordered_json warnings_json(std::span<const lattice::DataWarning> warnings) {
  ordered_json out = ordered_json::array();
  for (const lattice::DataWarning& w : warnings) {
    ordered_json item;
    item["line"] = w.line == 0 ? ordered_json(nullptr) : ordered_json(w.line);
    item["text"] = lattice::describe(w);
    out.push_back(item);
  }
  return out;
}

}  // namespace latfit::json
