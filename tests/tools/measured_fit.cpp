// The measured-variable refinement on a problem given as JSON, its result written as JSON:
// what tests/tools/measured_reference.py compares with its scipy fit.
//
//   measured_fit PROBLEM.json     the result on standard output
//
// The problem: {"system", "axis", "wavelength", "radius", "detector_angle", "difc", "difa",
// "tzero", "sigma", "zero", "temperature", "peaks": [{"hkl", "observed", "sigma",
// "wavelength", "phase"}], "refine": [terms], "su_scale", "compare",
// "standard": {"system", "cell", "uncertainty"} or "si-640c"}.
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "measured/refinement.hpp"

namespace {

using nlohmann::json;
using namespace latfit::measured;

// An absent key and an explicit null both read as no value, so a problem may write null for a
// constant it does not have. The contains test has to come first, because operator[] on a const
// json needs the key to exist.
std::optional<double> number(const json& j, const char* key) {
  if (!j.contains(key) || j[key].is_null()) return std::nullopt;
  return j[key].get<double>();
}

// Builds the two arguments of refine from one JSON object. Keys read through at() are required and
// throw when absent; the rest fall back to no value or to the default given beside them.
std::pair<PeakProblem, Request> read(const json& j) {
  PeakProblem p;
  p.system = j.at("system").get<int>();
  p.axis = *parse_axis(j.at("axis").get<std::string>());
  p.wavelength = number(j, "wavelength");
  p.radius = number(j, "radius");
  p.detector_angle = number(j, "detector_angle");
  p.difc = number(j, "difc");
  p.difa = number(j, "difa");
  p.tzero = number(j, "tzero");
  p.sigma = number(j, "sigma");
  p.temperature = number(j, "temperature");
  // The zero is a plain number in the problem, not an optional, so an absent or null zero becomes
  // 0.0.
  p.zero = number(j, "zero").value_or(0.0);
  std::size_t line = 0;
  for (const json& k : j.at("peaks")) {
    Peak peak;
    peak.hkl = k.at("hkl").get<std::array<double, 3>>();
    peak.observed = k.at("observed").get<double>();
    peak.sigma = number(k, "sigma");
    peak.wavelength = number(k, "wavelength");
    // Only the exact text "standard" changes the phase; a peak without the key keeps the phase
    // that Peak starts with.
    if (k.value("phase", "sample") == "standard") peak.phase = Phase::standard;
    peak.line = ++line;
    p.peaks.push_back(peak);
  }
  Request r;
  for (const json& t : j.value("refine", json::array()))
    r.refine.push_back(*parse_term(t.get<std::string>()));
  r.su_scale = *parse_su_scale(j.value("su_scale", "fit"));
  r.compare = j.value("compare", false);
  if (j.contains("standard")) {
    const json& s = j["standard"];
    // The standard comes either as a name to look up or as an object with its own cell. Without
    // the key, the request keeps the standard it starts with.
    if (s.is_string()) {
      r.standard = named_standard(s.get<std::string>());
    } else {
      Standard st;
      st.system = s.at("system").get<int>();
      st.cell = s.at("cell").get<std::array<double, 6>>();
      // A standard given without uncertainties gets six zeros.
      st.uncertainty = s.value("uncertainty", std::array<double, 6>{});
      r.standard = st;
    }
  }
  return {p, r};
}

// Each cell parameter keeps its place in the array, with su null where the fit gives none.
json cell_json(const latfit::analysis::CellWithUncertainty& cell) {
  json out = json::array();
  for (const auto& v : cell.parameter)
    out.push_back({{"value", v.value}, {"su", v.su ? json(*v.su) : json(nullptr)}});
  return out;
}

json write(const Result& r) {
  json out;
  // A usage error is written alone, so a reader has to look for that key before it asks for any
  // figure.
  if (r.usage_error) {
    out["usage_error"] = *r.usage_error;
    return out;
  }
  out["stop"] = std::string(stop_reason_text(r.stop));
  out["iterations"] = r.iterations;
  out["chi2"] = r.chi2;
  out["degrees_of_freedom"] = r.degrees_of_freedom;
  out["su_factor"] = r.su_factor;
  out["parameters"] = json::array();
  for (const FreeParameter& f : r.parameters)
    out["parameters"].push_back(
        {{"name", f.name}, {"value", f.value}, {"su", f.su}, {"su_of_fit", f.su_of_fit}});
  // The matrix goes out row by row as nested arrays: a 2 by 2 one becomes [[a, b], [c, d]].
  json cov = json::array();
  for (std::size_t i = 0; i < r.covariance.rows(); ++i) {
    json row = json::array();
    for (std::size_t j = 0; j < r.covariance.cols(); ++j) row.push_back(r.covariance(i, j));
    cov.push_back(row);
  }
  out["covariance"] = cov;
  out["direct_cell"] = cell_json(r.cells.direct);
  out["reciprocal_cell"] = cell_json(r.cells.reciprocal);
  out["residuals"] = json::array();
  for (const ReflectionFit& f : r.reflections) out["residuals"].push_back(f.residual);
  // The trend key is left out when there is no trend, unlike a missing su, which is written as
  // null. The comparisons and warnings arrays below are present even when empty.
  if (r.trend)
    out["trend"] = {{"statistic", r.trend->statistic},
                    {"mean", r.trend->mean},
                    {"variance", r.trend->variance},
                    {"p_value", r.trend->p_value}};
  out["comparisons"] = json::array();
  for (const TermComparison& c : r.comparisons)
    out["comparisons"].push_back({{"term", std::string(term_name(c.term))},
                                  {"in_fit", c.in_reported_fit},
                                  {"chi2_with", c.chi2_with},
                                  {"chi2_without", c.chi2_without},
                                  {"dof_with", c.degrees_of_freedom_with},
                                  {"f", c.f},
                                  {"p_value", c.p_value}});
  out["warnings"] = json::array();
  for (const Warning& w : r.warnings) out["warnings"].push_back(w.text);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: measured_fit PROBLEM.json\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  const json problem = json::parse(in);
  const auto [p, r] = read(problem);
  // A usage error from refine also goes to standard output as JSON with status 0; only a wrong
  // argument count returns 2.
  std::cout << write(latfit::measured::refine(p, r)).dump(1) << '\n';
  return 0;
}
