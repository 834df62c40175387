/*
 * Builds the JSON document of a measured-variable refinement as one string. document() writes the
 * keys of the outer object in order and calls a function for each larger part; such a function
 * writes exactly one value, so the caller must have written its key just before. All of them share
 * one JsonWriter, whose begin and end calls must pair up on every path. Two flags worked out at
 * the start, whether the result has figures and whether it converged, decide which parts are null.
 * The list of distinct wavelengths is also made once and used twice, for its own table and for the
 * ids in the reflections.
 */
#include "measured_json/measured_json.hpp"

#include <algorithm>  // for find
#include <cmath>      // for sqrt
#include <optional>
#include <vector>

#include "json/cell_members.hpp"
#include "json/json_text.hpp"
#include "lattice/crystal_system.hpp"
#include "measured_summary/measured_summary.hpp"
#include "notation/cell_names.hpp"
#include "notation/document.hpp"

namespace latfit::measured_json {
namespace {

using json::JsonName;
using json::JsonWriter;
using Layout = JsonWriter::Layout;

// An absent value is written as null, so the key before it still gets its value and the set of
// keys does not vary from run to run.
void optional_number(JsonWriter& w, const std::optional<double>& x) {
  x ? w.number(*x) : w.null();
}

// These words are part of the file format and are used twice, in `stop` and in the refinement's
// `stop_reason`. The switch has no default, so a compiler can warn when a new enumerator lacks a
// word; the empty return is for a value outside the enumeration.
std::string_view stop_key(measured::StopReason stop) {
  switch (stop) {
    case measured::StopReason::converged:
      return "converged";
    case measured::StopReason::precision_limit:
      return "precision_limit";
    case measured::StopReason::iteration_limit:
      return "iteration_limit";
    case measured::StopReason::singular:
      return "singular";
    case measured::StopReason::not_finite:
      return "not_finite";
    case measured::StopReason::usage_error:
      return "usage_error";
  }
  return "";
}

// The fixed word a program can test for; the readable sentence is written beside it as `text`.
std::string_view warning_key(measured::WarningKind kind) {
  switch (kind) {
    case measured::WarningKind::confounded:
      return "confounded";
    case measured::WarningKind::residual_trend:
      return "residual_trend";
    case measured::WarningKind::temperature:
      return "temperature";
    case measured::WarningKind::weights_alike:
      return "weights_alike";
    case measured::WarningKind::su_unavailable:
      return "su_unavailable";
    case measured::WarningKind::not_converged:
      return "not_converged";
  }
  return "";
}

// The instrument terms under their names with '_' for '-'.
constexpr std::array<JsonName, measured::kTermCount> kTermKeys = {
    "zero",  "displacement", "transparency",   "q_correction", "energy_zero",
    "tzero", "difa",         "detector_angle", "wavelength",   "difc"};

// The distinct wavelengths of a 2θ problem's lines, in the order they first appear.
std::vector<double> wavelengths_of(const measured::Result& result) {
  // Lines at 1.5406, 1.5444 and 1.5406 give {1.5406, 1.5444}. The comparison is exact, so two
  // values that differ in the last digit count as two wavelengths. On another axis the list is
  // empty, and so is the document's `wavelengths` array.
  std::vector<double> seen;
  if (result.axis != measured::Axis::two_theta) return seen;
  for (const measured::ReflectionFit& r : result.reflections)
    if (std::find(seen.begin(), seen.end(), r.wavelength) == seen.end())
      seen.push_back(r.wavelength);
  return seen;
}

void settings(JsonWriter& w, const measured::PeakProblem& p, const measured::Request& request) {
  // Null for a number that names no crystal system; ISYM is then still written, with
  // `crystal_system` null.
  const lattice::CrystalSystem* system = lattice::crystal_system(p.system);
  w.begin_object();
  // Null whatever the problem, so that the key is present all the same.
  w.key("ICORR").null();
  w.key("ISYM").integer(p.system);
  w.key("crystal_system");
  system ? w.string(system->lower_name) : w.null();
  w.key("axis").string(measured::axis_name(p.axis));
  w.key("wavelength");
  optional_number(w, p.wavelength);
  w.key("sigma");
  optional_number(w, p.sigma);
  w.key("radius");
  optional_number(w, p.radius);
  w.key("detector_angle");
  optional_number(w, p.detector_angle);
  w.key("temperature");
  optional_number(w, p.temperature);
  w.key("pressure");
  optional_number(w, p.pressure);
  w.key("standard");
  // Without a standard the whole object is null, not an object of nulls.
  if (request.standard) {
    w.begin_object(Layout::one_line);
    w.key("name").string(request.standard->name);
    w.key("ISYM").integer(request.standard->system);
    w.key("cell");
    w.begin_array(Layout::one_line);
    for (const double x : request.standard->cell) w.number(x);
    w.end_array();
    w.key("source").string(request.standard->source);
    w.end_object();
  } else {
    w.null();
  }
  w.key("excluded_lines");
  w.begin_array(Layout::one_line);
  for (const std::size_t line : request.excluded_lines) w.integer(static_cast<std::int64_t>(line));
  w.end_array();
  // Counts the peaks of the problem, not the entries of the result's `reflections` array, which
  // comes from another structure.
  w.key("reflection_count").integer(static_cast<std::int64_t>(p.peaks.size()));
  w.end_object();
}

// `wavelengths` must be the list wavelengths_of made from this same result. The ids are positions
// in it, and a wavelength not found there would get an id one past the last.
void reflections(JsonWriter& w, const measured::Result& result,
                 const std::vector<double>& wavelengths) {
  const bool two_theta = result.axis == measured::Axis::two_theta;
  w.begin_array();
  for (const measured::ReflectionFit& r : result.reflections) {
    w.begin_object(Layout::one_line);
    w.key("number").integer(static_cast<std::int64_t>(r.line));
    w.key("h").number(r.hkl[0]);
    w.key("k").number(r.hkl[1]);
    w.key("l").number(r.hkl[2]);
    w.key("phase").string(r.phase == measured::Phase::standard ? "standard" : "sample");
    w.key("in_fit").boolean(r.in_fit);
    w.key("excluded").boolean(r.excluded);
    w.key("label").string(r.label);
    w.key("observed").number(r.observed);
    w.key("calculated").number(r.calculated);
    w.key("residual").number(r.residual);
    w.key("sigma").number(r.sigma);
    w.key("weight").number(r.weight);
    // On the 2θ axis the observed, calculated and residual values are given a second time under
    // names that state the variable; other axes have just the general names.
    if (two_theta) {
      const auto at = std::find(wavelengths.begin(), wavelengths.end(), r.wavelength);
      // Ids start at 1, as in the document's `wavelengths` table: with {1.5406, 1.5444}, a line at
      // 1.5444 is found at position 1 and gets id 2.
      w.key("wavelength_id").integer(at - wavelengths.begin() + 1);
      w.key("two_theta_obs").number(r.observed);
      w.key("two_theta_calc").number(r.calculated);
      w.key("delta_two_theta").number(r.residual);
    }
    w.key("q_obs").null();
    w.key("d_calc").number(r.d_calculated);
    w.end_object();
  }
  w.end_array();
}

// One row of the matrix per text line. A matrix without rows comes out as an empty array, not as
// null.
void matrix(JsonWriter& w, const measured::DenseMatrix& m) {
  w.begin_array();
  for (std::size_t i = 0; i < m.rows(); ++i) {
    w.begin_array(Layout::one_line);
    for (std::size_t j = 0; j < m.cols(); ++j) w.number(m(i, j));
    w.end_array();
  }
  w.end_array();
}

// A trend test that was not made is null, whereas a run without term comparisons has an empty
// `comparisons` array.
void tests(JsonWriter& w, const measured::Result& result) {
  w.begin_object();
  w.key("trend");
  if (result.trend) {
    const measured::TrendTest& t = *result.trend;
    w.begin_object(Layout::one_line);
    w.key("test").string("durbin_watson");
    w.key("statistic").number(t.statistic);
    w.key("mean").number(t.mean);
    w.key("variance").number(t.variance);
    w.key("p_value").number(t.p_value);
    w.key("significant").boolean(t.significant);
    w.end_object();
  } else {
    w.null();
  }
  w.key("comparisons");
  w.begin_array();
  for (const measured::TermComparison& c : result.comparisons) {
    w.begin_object(Layout::one_line);
    w.key("term").string(measured::term_name(c.term));
    w.key("in_reported_fit").boolean(c.in_reported_fit);
    w.key("refit_succeeded").boolean(c.refit_succeeded);
    w.key("chi2_with").number(c.chi2_with);
    w.key("chi2_without").number(c.chi2_without);
    w.key("degrees_of_freedom_with").integer(c.degrees_of_freedom_with);
    w.key("f").number(c.f);
    w.key("p_value").number(c.p_value);
    w.end_object();
  }
  w.end_array();
  w.end_object();
}

// Written for every result, converged or not, without asking whether it has figures. A reader must
// look at `stop_reason` before relying on the numbers here.
void refinement(JsonWriter& w, const measured::Result& result) {
  w.begin_object();
  w.key("kind").string("measured");
  w.key("axis").string(measured::axis_name(result.axis));
  w.key("iterations").integer(result.iterations);
  w.key("stop_reason").string(stop_key(result.stop));
  w.key("chi2").number(result.chi2);
  w.key("observations").integer(result.observations);
  w.key("degrees_of_freedom").integer(result.degrees_of_freedom);
  // Tells whether the weights came from the given sigmas or all lines counted alike.
  w.key("weights").string(result.weights_from_sigma ? "sigma" : "alike");
  w.key("su_scale").string(measured::su_scale_name(result.su_scale));
  w.key("su_factor").number(result.su_factor);
  w.key("parameters");
  w.begin_array();
  for (const measured::FreeParameter& p : result.parameters) {
    w.begin_object(Layout::one_line);
    w.key("name").string(p.name);
    w.key("value").number(p.value);
    w.key("su").number(p.su);
    w.key("su_of_fit").number(p.su_of_fit);
    w.end_object();
  }
  w.end_array();
  w.key("covariance");
  matrix(w, result.covariance);
  w.key("correlation");
  matrix(w, result.correlation);
  w.key("warnings");
  w.begin_array();
  for (const measured::Warning& warning : result.warnings) {
    w.begin_object(Layout::one_line);
    w.key("kind").string(warning_key(warning.kind));
    w.key("text").string(warning.text);
    w.end_object();
  }
  w.end_array();
  w.key("tests");
  tests(w, result);
  w.end_object();
}

void instrument(JsonWriter& w, const measured::Result& result) {
  w.begin_object();
  // By the table's index: a result refused before the refinement has its entries unset.
  for (std::size_t t = 0; t < measured::kTermCount; ++t) {
    // The index serves as the enumerator, so kTermKeys, the instrument table and measured::Term
    // must keep the same order. A term added in the middle of one alone would put values under the
    // wrong names.
    const measured::Term id = static_cast<measured::Term>(t);
    const measured::InstrumentValue& term = result.instrument[t];
    // Just the terms that belong to the result's axis are listed, refined or not; the others have
    // no key at all.
    if (measured::term_axis(id) != result.axis) continue;
    w.key(kTermKeys[t]);
    w.begin_object(Layout::one_line);
    w.key("value").number(term.value);
    w.key("su");
    optional_number(w, term.su);
    w.key("refined").boolean(term.refined);
    w.key("unit").string(measured::term_unit(id));
    w.end_object();
  }
  // Unlike the optional settings, this key is left out when there is no value. The coefficient is
  // reported as not refined in every case, and its uncertainty may be null.
  if (result.absorption_coefficient) {
    w.key("absorption_coefficient");
    w.begin_object(Layout::one_line);
    w.key("value").number(*result.absorption_coefficient);
    w.key("su");
    optional_number(w, result.absorption_coefficient_su);
    w.key("refined").boolean(false);
    w.key("unit").string("mm^-1");
    w.end_object();
  }
  w.end_object();
}

// Called only for a result with figures; document() writes null otherwise.
void tensor(JsonWriter& w, const measured::Result& result) {
  w.begin_object();
  w.key("elements");
  w.begin_array(Layout::one_line);
  for (const double g : result.reciprocal_tensor) w.number(g);
  w.end_array();
  w.key("sigma");
  w.begin_array(Layout::one_line);
  // The sigma of an element is the root of its variance on the diagonal: a variance of 4e-10 gives
  // 2e-5. A negative diagonal entry would give NaN.
  for (std::size_t i = 0; i < 6; ++i) w.number(std::sqrt(result.tensor_covariance[i][i]));
  w.end_array();
  w.key("covariance");
  w.begin_array();
  for (const auto& row : result.tensor_covariance) {
    w.begin_array(Layout::one_line);
    for (const double x : row) w.number(x);
    w.end_array();
  }
  w.end_array();
  w.end_object();
}

// The cell as the card deck's document has it, less what only its report holds.
void cell(JsonWriter& w, const analysis::CellWithUncertainty& c,
          const std::array<double, analysis::cell_parameter_count>* from_standard) {
  // `from_standard` may be null, which means that the result holds no separate contribution of the
  // standard.
  w.begin_object();
  json::cell_parameters(w, c, true, from_standard);
  w.key("covariance");
  // A cell can be known without its covariance; the matrix is then null while the parameters above
  // are still written.
  if (c.covariance) {
    w.begin_array();
    for (const auto& row : *c.covariance) {
      w.begin_array(Layout::one_line);
      for (const double x : row) w.number(x);
      w.end_array();
    }
    w.end_array();
  } else {
    w.null();
  }
  w.key("wavelength_term").string("not_applicable");
  w.key("as_reported").null();
  w.end_object();
}

void document(JsonWriter& w, const Names& names, const measured::PeakProblem& problem,
              const measured::Request& request, const measured::Result& result) {
  const bool figures = measured_summary::has_figures(result);
  // Stopping at the iteration limit leaves figures but does not count as success: tensor and cells
  // are written, yet `status` is 1 and `stop` gives the reason. A precision-limit stop with
  // figures has status 0 and a null `stop`, and shows its reason in the refinement's `stop_reason`
  // alone.
  const bool converged = figures && result.stop != measured::StopReason::iteration_limit;
  // Made once, so that the ids written in the table and those in the reflections refer to the same
  // order.
  const std::vector<double> waves = wavelengths_of(result);
  w.begin_object();
  w.key("format_version").integer(1);
  w.key("program").string(notation::kProgramName);
  w.key("name").string(names.name);
  w.key("input_file").string(names.input_file);
  w.key("status").integer(converged ? 0 : 1);
  w.key("stop");
  if (converged) {
    w.null();
  } else {
    w.begin_object(Layout::one_line);
    w.key("reason").string(stop_key(result.stop));
    w.key("message").string(measured_summary::stop_text(result));
    w.end_object();
  }
  w.key("title").string(problem.title);
  w.key("title_encoding").string("utf-8");
  w.key("settings");
  settings(w, problem, request);
  w.key("wavelengths");
  w.begin_array();
  for (std::size_t k = 0; k < waves.size(); ++k) {
    w.begin_object(Layout::one_line);
    // The same numbering from 1 that reflections() uses; the two must change together.
    w.key("id").integer(static_cast<std::int64_t>(k + 1));
    w.key("wavelength").number(waves[k]);
    w.end_object();
  }
  w.end_array();
  w.key("reflections");
  reflections(w, result, waves);
  w.key("refinement");
  refinement(w, result);
  w.key("instrument");
  instrument(w, result);
  w.key("correction").null();
  w.key("reciprocal_tensor");
  figures ? tensor(w, result) : w.null();
  w.key("direct_tensor").null();
  // Points into `result`, so it is valid as long as the result is; null when no contribution was
  // worked out. Each cell below takes its own half, reciprocal or direct.
  const auto* share = result.standard_contribution ? &*result.standard_contribution : nullptr;
  w.key("reciprocal_cell");
  figures ? cell(w, result.cells.reciprocal, share ? &share->reciprocal : nullptr) : w.null();
  w.key("direct_cell");
  figures ? cell(w, result.cells.direct, share ? &share->direct : nullptr) : w.null();
  w.key("cif");
  w.begin_object(Layout::one_line);
  w.key("may_be_written").boolean(false);
  w.key("reason").string("the CIF of the measured-variable refinement is not yet written");
  w.end_object();
  // Stays empty here: the warnings of the refinement stand in its own object, under `refinement`.
  w.key("warnings");
  w.begin_array();
  w.end_array();
  w.key("diagnostics").null();
  w.key("figures_of_merit").null();
  w.key("notes");
  w.begin_array();
  // Comes after all the numbers of the document have been written.
  json::not_finite_note(w);
  w.end_array();
  w.end_object();
}

}  // namespace

std::string json_document(const Names& names, const measured::PeakProblem& problem,
                          const measured::Request& request, const measured::Result& result) {
  // The size passed to the writer grows with the reflections, since each adds one line of text:
  // 100 reflections give 8192 + 40000 = 48192.
  JsonWriter w(8192 + 400 * result.reflections.size());
  document(w, names, problem, request, result);
  return w.take();
}

}  // namespace latfit::measured_json
