// The measured refinement's summary line, from results made by hand so that every figure of
// the line is known: the cell's free parameters and V, the refined terms with their units,
// χ²/ν or the error of fit, the counts, and the stop reasons in place of the figures.
#include <gtest/gtest.h>

#include "measured_summary/measured_summary.hpp"

namespace latfit::measured_summary {
namespace {

using analysis::CellParameter;
using analysis::Constraint;
using measured::Result;
using measured::StopReason;
using measured::Term;

measured::PeakProblem cubic_problem() {
  measured::PeakProblem problem;
  problem.system = 9;
  return problem;
}

// A cubic result: a = 5.4311946(16) Å, V = 160.2060(4) Å³, the zero and the displacement
// refined, 12 lines all in the fit, χ² = 9.8 on 10 degrees of freedom.
Result cubic_result() {
  Result r;
  auto& cell = r.cells.direct.parameter;
  cell[0] = {5.4311946, 0.0000016, Constraint::free, CellParameter::a};
  cell[1] = {5.4311946, 0.0000016, Constraint::tied, CellParameter::a};
  cell[2] = {5.4311946, 0.0000016, Constraint::tied, CellParameter::a};
  for (std::size_t k = 3; k < 6; ++k) cell[k] = {90.0, {}, Constraint::fixed, CellParameter::a};
  cell[6] = {160.20604, 0.00041, Constraint::free, CellParameter::volume};
  // The entries' own term and unit are left unset: the line goes by the table's order.
  r.instrument[0].refined = true;
  r.instrument[0].value = -0.00123;
  r.instrument[0].su = 0.00031;
  r.instrument[1].refined = true;
  r.instrument[1].value = 0.1012;
  r.instrument[1].su = 0.0043;
  r.reflections.resize(12);
  r.observations = 12;
  r.degrees_of_freedom = 10;
  r.chi2 = 9.8;
  return r;
}

TEST(MeasuredSummaryLine, WritesTheFreeParametersTheRefinedTermsAndTheFit) {
  EXPECT_EQ(summary_line("si.csv", cubic_problem(), cubic_result()),
            "si.csv  cubic  12 lines  a=5.4311946(16) Å  V=160.2060(4) Å³  zero=-0.0012(3)°  "
            "displacement=0.101(4) mm  χ²/ν=0.9800");
}

TEST(MeasuredSummaryLine, SaysWhatIsLeftOutAndHowTheLinesWeigh) {
  Result r = cubic_result();
  r.reflections.resize(14);  // two lines out of the fit
  r.weights_from_sigma = false;
  r.chi2 = 4.0e-6;  // Σ r² in degrees²: the error of fit is √(χ²/ν)
  r.warnings = {{measured::WarningKind::weights_alike, "no sigma"},
                {measured::WarningKind::confounded, "zero and displacement"}};
  EXPECT_EQ(summary_line("si.csv", cubic_problem(), r, notation::SuRule::rule_of_9),
            "si.csv  cubic  12 of 14 lines  a=5.431195(2) Å  V=160.2060(4) Å³  "
            "zero=-0.0012(3)°  displacement=0.101(4) mm  fit 0.000632  2 warnings");
}

TEST(MeasuredSummaryLine, WithoutDegreesOfFreedomTheTermsHaveSixDigitsAndNoFit) {
  Result r = cubic_result();
  r.degrees_of_freedom = 0;
  for (auto& p : r.cells.direct.parameter) p.su.reset();
  r.instrument[0].su.reset();
  r.instrument[0].value = -0.03134909833475456;
  r.instrument[1].su.reset();
  EXPECT_EQ(summary_line("x.csv", cubic_problem(), r),
            "x.csv  cubic  12 lines  a=5.43119 Å  V=160.206 Å³  zero=-0.0313491°  "
            "displacement=0.101200 mm");
}

TEST(MeasuredSummaryLine, AStoppedRefinementGetsItsReason) {
  struct Case {
    StopReason stop;
    bool figures;
  };
  for (const Case c : {Case{StopReason::singular, false}, Case{StopReason::not_finite, false},
                       Case{StopReason::iteration_limit, true}}) {
    Result r = cubic_result();
    r.stop = c.stop;
    if (!c.figures) r.reflections.clear();  // stopped before the lines were listed
    const std::string line = summary_line("x.csv", cubic_problem(), r);
    const std::string reason(measured::stop_reason_text(c.stop));
    SCOPED_TRACE(line);
    EXPECT_TRUE(line.ends_with("  " + reason));
    EXPECT_EQ(line.find("a=") != std::string::npos, c.figures);
    EXPECT_EQ(has_figures(r), c.figures);
    EXPECT_TRUE(line.starts_with("x.csv  cubic  12 lines  ")) << line;
  }
  Result refused = cubic_result();
  refused.usage_error = "refining 'displacement' needs the goniometer radius (mm)";
  EXPECT_EQ(summary_line("x.csv", cubic_problem(), refused),
            "x.csv  cubic  refining 'displacement' needs the goniometer radius (mm)");
}

TEST(MeasuredSummaryLine, TellsEachFTestOfTheComparison) {
  measured::TermComparison added{
      Term::displacement, false, true, 30.5, 1800.25, 37, 2147.4, 3.14e-36};
  EXPECT_EQ(comparison_text(added),
            "F test of adding displacement: F = 2147.4 on 1 and 37 degrees of freedom, "
            "p = 3.1e-36");
  measured::TermComparison left_out = added;
  left_out.term = Term::zero;
  left_out.in_reported_fit = true;
  left_out.p_value = 0.25;
  EXPECT_EQ(comparison_text(left_out),
            "F test of leaving out zero: F = 2147.4 on 1 and 37 degrees of freedom, p = 0.25");
  left_out.refit_succeeded = false;
  EXPECT_EQ(comparison_text(left_out), "F test of leaving out zero: the refit did not converge");
}

TEST(MeasuredSummaryLine, WritesEachUnitOfTheTerms) {
  for (const auto& [unit, shown] : {std::pair{"deg", "°"},
                                    {"mm", " mm"},
                                    {"1", ""},
                                    {"keV", " keV"},
                                    {"us", " µs"},
                                    {"us/A^2", " µs/Å²"},
                                    {"A", " Å"},
                                    {"us/A", " µs/Å"},
                                    {"rad", " rad"}}) {
    EXPECT_EQ(shown_unit(unit), shown) << unit;
  }
  // Every term's unit has its shown form.
  for (std::size_t t = 0; t < measured::kTermCount; ++t) {
    const std::string_view unit = measured::term_unit(static_cast<Term>(t));
    EXPECT_NE(shown_unit(unit), unit) << unit;
  }
}

}  // namespace
}  // namespace latfit::measured_summary
