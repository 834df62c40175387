// The measured refinement's JSON document, read back: its shape on each axis (the 2θ fields
// only on 2θ, the linear fit's members null), the figures exactly as the Result holds them,
// the weights 1/σ², and a stopped refinement's nulls.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "../measured/synthetic_peaks.hpp"
#include "measured/refinement.hpp"
#include "measured_json/measured_json.hpp"

namespace latfit::measured_json {
namespace {

using measured::testing::bragg_brentano;
using measured::testing::cubic_lines;
using measured::testing::cubic_q;
using measured::testing::kSiliconA;

constexpr double kCuKa1 = 1.5405929;

// Silicon with a displaced specimen, on the 2θ axis, or the same lines in d.
measured::PeakProblem silicon(measured::Axis axis) {
  measured::PeakProblem problem;
  problem.title = "Si";
  problem.system = 9;
  problem.axis = axis;
  problem.wavelength = kCuKa1;
  problem.radius = 240.0;
  std::size_t line = 2;
  // The fixed seed makes each run see the same values, while the scatter keeps the residuals from
  // vanishing.
  measured::testing::Noise noise(7);
  for (const auto& hkl : cubic_lines(kSiliconA, kCuKa1, 20.0, 150.0, true)) {
    const double q = cubic_q(kSiliconA, hkl);
    // The scatter is drawn with the same σ that the peak then states, 0.002 in 2θ or 1e-5 in d.
    // The displacement enters only the 2θ values, as d is taken straight from Q.
    const double y = axis == measured::Axis::two_theta
                         ? bragg_brentano(q, kCuKa1, 0.0, 0.1, 240.0) + noise(0.002)
                         : 1.0 / std::sqrt(q) + noise(1e-5);
    problem.peaks.push_back(
        measured::testing::peak(hkl, y, axis == measured::Axis::two_theta ? 0.002 : 1e-5, line++));
  }
  return problem;
}

// Writes the document and parses it again, so the checks see what a reader of the text would get,
// including any digits lost in printing.
nlohmann::json document_of(const measured::PeakProblem& problem, const measured::Request& request,
                           const measured::Result& result) {
  return nlohmann::json::parse(json_document({"si", "si.csv"}, problem, request, result));
}

// Refines the displaced silicon lines with one line excluded, then compares the parsed document
// with the Result and the problem it was written from.
TEST(MeasuredJson, CarriesTheRefinementTheInstrumentAndEachLine) {
  const measured::PeakProblem problem = silicon(measured::Axis::two_theta);
  measured::Request request;
  request.refine = {measured::Term::zero, measured::Term::displacement};
  // This is a line number, not an index into the peaks.
  request.excluded_lines = {3};
  const measured::Result result = measured::refine(problem, request);
  ASSERT_EQ(result.stop, measured::StopReason::converged);
  const nlohmann::json doc = document_of(problem, request, result);

  // Success is status 0 together with a null stop; the stopped refinement further down has status
  // 1 and an object there.
  EXPECT_EQ(doc["status"], 0);
  EXPECT_TRUE(doc["stop"].is_null());
  EXPECT_TRUE(doc["settings"]["ICORR"].is_null());
  EXPECT_TRUE(doc["correction"].is_null());
  EXPECT_EQ(doc["settings"]["excluded_lines"], nlohmann::json::array({3}));
  const nlohmann::json& refinement = doc["refinement"];
  EXPECT_EQ(refinement["kind"], "measured");
  EXPECT_EQ(refinement["axis"], "two_theta");
  EXPECT_EQ(refinement["stop_reason"], "converged");
  EXPECT_EQ(refinement["iterations"], result.iterations);
  // Compared without a tolerance: the writer must print enough digits for the double to come back
  // unchanged.
  EXPECT_EQ(refinement["chi2"].get<double>(), result.chi2);
  EXPECT_EQ(refinement["degrees_of_freedom"], result.degrees_of_freedom);
  EXPECT_EQ(refinement["su_scale"], "fit");
  EXPECT_EQ(refinement["warnings"].size(), result.warnings.size());
  EXPECT_EQ(refinement["parameters"].size(), result.parameters.size());
  EXPECT_EQ(refinement["covariance"].size(), result.parameters.size());

  // Every term of the 2θ axis, under its name with '_' for '-', the two refined with s.u.s.
  const nlohmann::json& instrument = doc["instrument"];
  for (const char* name : {"zero", "displacement", "transparency", "q_correction", "wavelength"})
    EXPECT_TRUE(instrument.contains(name)) << name;
  // A term of the tof axis must be absent here, not present with a null.
  EXPECT_FALSE(instrument.contains("tzero"));
  const auto& displacement =
      result.instrument[static_cast<std::size_t>(measured::Term::displacement)];
  EXPECT_EQ(instrument["displacement"]["value"].get<double>(), displacement.value);
  EXPECT_EQ(instrument["displacement"]["su"].get<double>(), *displacement.su);
  EXPECT_EQ(instrument["displacement"]["refined"], true);
  EXPECT_EQ(instrument["displacement"]["unit"], "mm");
  EXPECT_EQ(instrument["transparency"]["refined"], false);
  // A term held constant has a null s.u., which tells it apart from a refined term whose s.u. is
  // zero.
  EXPECT_TRUE(instrument["transparency"]["su"].is_null());

  const nlohmann::json& a = doc["direct_cell"]["a"];
  EXPECT_EQ(a["value"].get<double>(), result.cells.direct.a().value);
  EXPECT_EQ(a["su"].get<double>(), *result.cells.direct.a().su);
  // In a cubic cell b has no value of its own to refine, so the document names the parameter it
  // follows.
  EXPECT_EQ(doc["direct_cell"]["b"]["tied_to"], "a");
  // g11 = 1/a² of a cubic cell: σ(g11) = 2σ(a)/a³ to first order, and g11 = 1/a².
  const double av = a["value"], asu = a["su"];
  const nlohmann::json& tensor = doc["reciprocal_tensor"];
  EXPECT_NEAR(tensor["elements"][0].get<double>(), 1.0 / (av * av), 1e-15);
  // Tested as a ratio, which makes the tolerance relative; an absolute one could hide a large
  // error in so small a number.
  EXPECT_NEAR(tensor["sigma"][0].get<double>() / (2.0 * asu / (av * av * av)), 1.0, 1e-6);
  EXPECT_EQ(doc["direct_cell"]["alpha"]["constraint"], "fixed");

  // Excluded lines are listed as well, so the count is that of all peaks. The loop indexes both
  // arrays by i and must not run when the sizes differ.
  ASSERT_EQ(doc["reflections"].size(), problem.peaks.size());
  for (std::size_t i = 0; i < problem.peaks.size(); ++i) {
    const nlohmann::json& r = doc["reflections"][i];
    const measured::ReflectionFit& fit = result.reflections[i];
    EXPECT_EQ(r["number"], problem.peaks[i].line);
    EXPECT_EQ(r["in_fit"], problem.peaks[i].line != 3);
    EXPECT_EQ(r["two_theta_obs"].get<double>(), problem.peaks[i].observed);
    EXPECT_EQ(r["two_theta_calc"].get<double>(), fit.calculated);
    EXPECT_EQ(r["residual"].get<double>(), fit.residual);
    // 1/0.002² = 250000, and the excluded line keeps this weight too.
    EXPECT_DOUBLE_EQ(r["weight"].get<double>(), 1.0 / (0.002 * 0.002));
    EXPECT_TRUE(r["q_obs"].is_null());
    // No peak names a wavelength of its own, so they all refer to the problem's one, numbered from
    // 1.
    EXPECT_EQ(r["wavelength_id"], 1);
  }
}

// The same cell as d-spacings: fields that have a meaning only in 2θ must be left out of each
// reflection, not written as null.
TEST(MeasuredJson, OffTheTwoThetaAxisTheLinesHaveNoTwoThetaFields) {
  const measured::PeakProblem problem = silicon(measured::Axis::d);
  // No term is requested, so the cell alone is refined.
  const measured::Request request;
  const nlohmann::json doc = document_of(problem, request, measured::refine(problem, request));
  EXPECT_EQ(doc["refinement"]["axis"], "d");
  EXPECT_TRUE(doc["instrument"].empty());
  // Empty although the problem still carries a wavelength, because a d value does not depend on
  // it.
  EXPECT_TRUE(doc["wavelengths"].empty());
  for (const nlohmann::json& r : doc["reflections"]) {
    EXPECT_FALSE(r.contains("two_theta_obs"));
    EXPECT_FALSE(r.contains("wavelength_id"));
    // 1/(1e-5)² = 1e10, from the σ that the d peaks state.
    EXPECT_DOUBLE_EQ(r["weight"].get<double>(), 1e10);
  }
}

// A refused refinement must still yield a whole document: the reason and message are filled in and
// the cell blocks are null.
TEST(MeasuredJson, AStoppedRefinementHasItsReasonAndNoCells) {
  measured::PeakProblem problem = silicon(measured::Axis::two_theta);
  problem.peaks.resize(2);  // a cubic cell, the zero and the displacement: three parameters
  measured::Request request;
  request.refine = {measured::Term::zero, measured::Term::displacement};
  measured::Result result = measured::refine(problem, request);
  // Asserted rather than expected, since the message is dereferenced below.
  ASSERT_TRUE(result.usage_error);
  const nlohmann::json doc = document_of(problem, request, result);
  EXPECT_EQ(doc["status"], 1);
  EXPECT_EQ(doc["stop"]["reason"], "usage_error");
  EXPECT_EQ(doc["stop"]["message"], *result.usage_error);
  EXPECT_TRUE(doc["direct_cell"].is_null());
  EXPECT_TRUE(doc["reciprocal_cell"].is_null());
  EXPECT_TRUE(doc["reciprocal_tensor"].is_null());
  // The terms of the axis once each, though the refused result never set them.
  EXPECT_EQ(doc["instrument"].size(), 5u);
  // The unit belongs to the term and not to a fitted value, so it is there even when nothing was
  // refined.
  EXPECT_EQ(doc["instrument"]["displacement"]["unit"], "mm");
}

}  // namespace
}  // namespace latfit::measured_json
