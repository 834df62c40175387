// Known truths recovered from synthetic lines: the instrument's systematic errors on each
// axis, an internal standard, the decision help's warnings, and a list far past 200 lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "measured/emission_lines.hpp"
#include "measured/refinement.hpp"
#include "synthetic_peaks.hpp"

namespace latfit::measured {
namespace {

using namespace testing;

constexpr double kCuKa1 = 1.5405929;
constexpr double kRadius = 240.0;

double parameter(const Result& r, const std::string& name, bool su = false) {
  for (const FreeParameter& p : r.parameters)
    if (p.name == name) return su ? p.su : p.value;
  ADD_FAILURE() << "no parameter " << name;
  return 0.0;
}

bool warned(const Result& r, WarningKind kind) {
  return std::any_of(r.warnings.begin(), r.warnings.end(),
                     [kind](const Warning& w) { return w.kind == kind; });
}

// Cubic lines in Bragg–Brentano geometry with a specimen displacement.
PeakProblem displaced_cubic(double a, bool face_centred, double high, double sigma, unsigned seed,
                            double low = 15.0) {
  PeakProblem p;
  p.system = 9;
  p.wavelength = kCuKa1;
  p.radius = kRadius;
  Noise noise(seed);
  std::size_t line = 1;
  for (const auto& hkl : cubic_lines(a, kCuKa1, low, high, face_centred)) {
    const double y = bragg_brentano(cubic_q(a, hkl), kCuKa1, 0.0, 0.1, kRadius);
    p.peaks.push_back(peak(hkl, y + (seed != 0 ? noise(sigma) : 0.0), sigma, line++));
  }
  return p;
}

TEST(Recovery, DisplacementRefinedFindsTheTrueSiliconCell) {
  // The case: Si, 0.1 mm at R = 240 mm; the s.u.s from σ = 0.002°, exact angles.
  const PeakProblem p = displaced_cubic(kSiliconA, true, 150.0, 0.002, 0);
  Request displacement;
  displacement.refine = {Term::displacement};
  displacement.su_scale = SuScale::none;
  const Result right = refine(p, displacement);
  ASSERT_EQ(right.stop, StopReason::converged) << stop_reason_text(right.stop);
  const auto& a = right.cells.direct.a();
  EXPECT_LT(std::fabs(a.value - kSiliconA), *a.su);
  EXPECT_NEAR(parameter(right, "displacement"), 0.1, 1e-9);
  // The zero alone absorbs the error into the cell: precise and many s.u.s off.
  Request zero = displacement;
  zero.refine = {Term::zero};
  const Result wrong = refine(p, zero);
  EXPECT_GT(std::fabs(wrong.cells.direct.a().value - kSiliconA), 5.0 * *wrong.cells.direct.a().su);
}

TEST(Recovery, DisplacementSusCoverTheTruthAsOftenAsANormalOneSigmaDoes) {
  // Monte Carlo: with noise of the stated σ and the s.u.s scaled by the fit, |a − a_true| <
  // su(a) in about 68 % of draws.
  Request r;
  r.refine = {Term::zero, Term::displacement};
  int inside = 0;
  constexpr int kDraws = 300;
  for (unsigned seed = 1; seed <= kDraws; ++seed) {
    const Result fit = refine(displaced_cubic(kSiliconA, true, 150.0, 0.002, seed), r);
    ASSERT_EQ(fit.stop, StopReason::converged);
    inside += std::fabs(fit.cells.direct.a().value - kSiliconA) < *fit.cells.direct.a().su;
  }
  // 0.68 ± 3 binomial standard deviations, widened for the t distribution of few lines.
  EXPECT_GT(inside, int(kDraws * 0.58));
  EXPECT_LT(inside, int(kDraws * 0.80));
}

TEST(Recovery, TrendTestHoldsItsLevelWhenNothingIsMissing) {
  // Monte Carlo: the right model with noise of the stated σ; the normal approximation of the
  // Durbin–Watson statistic's distribution gives p < 0.05 in about 5 % of draws and p < 0.01
  // in about 1 %.
  Request r;
  r.refine = {Term::zero, Term::displacement};
  int below_5 = 0, below_1 = 0;
  constexpr int kDraws = 400;
  for (unsigned seed = 1000; seed < 1000 + kDraws; ++seed) {
    const Result fit = refine(displaced_cubic(5.43, false, 150.0, 0.002, seed), r);
    ASSERT_TRUE(fit.trend);
    below_5 += fit.trend->p_value < 0.05;
    below_1 += fit.trend->p_value < 0.01;
  }
  // Binomial 3σ bands around 20 and 4 of 400.
  EXPECT_GE(below_5, 8);
  EXPECT_LE(below_5, 34);
  EXPECT_LE(below_1, 11);
}

TEST(Recovery, ZeroOnlyFitOfADisplacedCellIsWarnedAndComparisonFindsTheDisplacement) {
  const PeakProblem p = displaced_cubic(5.43, false, 150.0, 0.002, 7);
  EXPECT_GE(p.peaks.size(), 38u);
  Request zero;
  zero.refine = {Term::zero};
  zero.compare = true;
  const Result r = refine(p, zero);
  ASSERT_EQ(r.stop, StopReason::converged);
  ASSERT_TRUE(r.trend);
  EXPECT_TRUE(r.trend->significant);
  ASSERT_TRUE(warned(r, WarningKind::residual_trend));
  const auto comparison =
      std::find_if(r.comparisons.begin(), r.comparisons.end(),
                   [](const TermComparison& c) { return c.term == Term::displacement; });
  ASSERT_NE(comparison, r.comparisons.end());
  EXPECT_FALSE(comparison->in_reported_fit);
  EXPECT_TRUE(comparison->refit_succeeded);
  EXPECT_LT(comparison->p_value, 1e-6);
  // With the displacement the same lines show no trend, and dropping it is rejected.
  Request both = zero;
  both.refine = {Term::zero, Term::displacement};
  const Result good = refine(p, both);
  EXPECT_FALSE(good.trend->significant);
  EXPECT_FALSE(warned(good, WarningKind::residual_trend));
  for (const TermComparison& c : good.comparisons) {
    if (c.term == Term::displacement) {
      EXPECT_LT(c.p_value, 1e-6);
    }
  }
}

TEST(Recovery, KAlphaOneAndTwoLinesEachAtTheirWavelength) {
  const double ka2 = find_emission_line("CuKa2")->wavelength;
  PeakProblem p;
  p.system = 9;
  p.wavelength = kCuKa1;
  std::size_t line = 1;
  for (const auto& hkl : cubic_lines(4.0786, kCuKa1, 30.0, 140.0, true))
    for (const double lambda : {kCuKa1, ka2}) {
      Peak k = peak(hkl, bragg_brentano(cubic_q(4.0786, hkl), lambda, 0.015, 0.0, kRadius), 0.002,
                    line++);
      if (lambda == ka2) {
        k.wavelength = ka2;
        k.wavelength_name = "CuKa2";
      }
      p.peaks.push_back(k);
    }
  Request r;
  r.refine = {Term::zero};
  const Result fit = refine(p, r);
  ASSERT_EQ(fit.stop, StopReason::converged);
  EXPECT_NEAR(fit.cells.direct.a().value, 4.0786, 1e-9);
  EXPECT_NEAR(parameter(fit, "zero"), 0.015, 1e-9);
  EXPECT_EQ(fit.reflections[1].wavelength, ka2);
}

TEST(Recovery, TimeOfFlightWithTzero) {
  PeakProblem p;
  p.system = 9;
  p.axis = Axis::tof;
  p.difc = 10000.0;
  p.difa = -2.5;
  std::size_t line = 1;
  for (const auto& hkl : cubic_lines(3.6149, 0.3, 5.0, 170.0, true)) {
    const double d = 1.0 / std::sqrt(cubic_q(3.6149, hkl));
    p.peaks.push_back(peak(hkl, 10000.0 * d - 2.5 * d * d + 7.25, 0.3, line++));
  }
  Request r;
  r.refine = {Term::tzero};
  const Result fit = refine(p, r);
  ASSERT_EQ(fit.stop, StopReason::converged);
  EXPECT_NEAR(parameter(fit, "tzero"), 7.25, 1e-7);
  EXPECT_NEAR(fit.cells.direct.a().value, 3.6149, 1e-10);
}

TEST(Recovery, EnergyDispersiveWithAnEnergyZero) {
  PeakProblem p;
  p.system = 9;
  p.axis = Axis::energy;
  p.detector_angle = 8.0;
  std::size_t line = 1;
  const double sine = std::sin(4.0 * std::numbers::pi / 180.0);
  for (const auto& hkl : cubic_lines(kSiliconA, 0.3, 5.0, 170.0, true)) {
    const double d = 1.0 / std::sqrt(cubic_q(kSiliconA, hkl));
    p.peaks.push_back(peak(hkl, 12.398419843320026 / (2.0 * d * sine) + 0.04, 0.01, line++));
  }
  Request r;
  r.refine = {Term::energy_zero};
  const Result fit = refine(p, r);
  ASSERT_EQ(fit.stop, StopReason::converged);
  EXPECT_NEAR(parameter(fit, "energy-zero"), 0.04, 1e-9);
  EXPECT_NEAR(fit.cells.direct.a().value, kSiliconA, 1e-10);
}

// A hexagonal sample mixed with silicon: the standard's lines fix the zero and displacement
// together, which the sample's lines alone cannot part on a short range.
PeakProblem sample_with_silicon(double high, unsigned seed) {
  PeakProblem p;
  p.system = 7;
  p.wavelength = kCuKa1;
  p.radius = kRadius;
  p.temperature = 295.65;
  Noise noise(seed);
  std::size_t line = 1;
  const std::array<std::array<double, 3>, 12> hexagonal = {{{1, 0, 0},
                                                            {0, 0, 2},
                                                            {1, 0, 1},
                                                            {1, 0, 2},
                                                            {1, 1, 0},
                                                            {1, 0, 3},
                                                            {2, 0, 0},
                                                            {1, 1, 2},
                                                            {2, 0, 1},
                                                            {0, 0, 4},
                                                            {2, 0, 2},
                                                            {1, 0, 4}}};
  for (const auto& hkl : hexagonal) {
    const double y = bragg_brentano(hexagonal_q(3.21, 5.21, hkl), kCuKa1, 0.02, 0.08, kRadius);
    if (y < high) p.peaks.push_back(peak(hkl, y + noise(0.002), 0.002, line++));
  }
  for (const auto& hkl : cubic_lines(kSiliconA, kCuKa1, 20.0, 140.0, true)) {
    Peak k = peak(
        hkl, bragg_brentano(cubic_q(kSiliconA, hkl), kCuKa1, 0.02, 0.08, kRadius) + noise(0.002),
        0.002, line++);
    k.phase = Phase::standard;
    p.peaks.push_back(k);
  }
  return p;
}

TEST(Recovery, InternalStandardFixesZeroAndDisplacementTogether) {
  const PeakProblem p = sample_with_silicon(80.0, 3);
  Request r;
  r.refine = {Term::zero, Term::displacement};
  r.standard = named_standard("si-640c");
  const Result fit = refine(p, r);
  ASSERT_EQ(fit.stop, StopReason::converged);
  EXPECT_NEAR(parameter(fit, "zero"), 0.02, 3 * parameter(fit, "zero", true));
  EXPECT_NEAR(parameter(fit, "displacement"), 0.08, 3 * parameter(fit, "displacement", true));
  EXPECT_NEAR(fit.cells.direct.a().value, 3.21, 3 * *fit.cells.direct.a().su);
  EXPECT_NEAR(fit.cells.direct.c().value, 5.21, 3 * *fit.cells.direct.c().su);
  EXPECT_FALSE(warned(fit, WarningKind::temperature));
  // The sample's lines alone (to 80°) part the two terms far worse.
  PeakProblem sample = p;
  std::erase_if(sample.peaks, [](const Peak& k) { return k.phase == Phase::standard; });
  Request plain = r;
  plain.standard.reset();
  const Result unaided = refine(sample, plain);
  EXPECT_GT(parameter(unaided, "displacement", true), 3 * parameter(fit, "displacement", true));
  EXPECT_GT(*unaided.cells.direct.a().su, 3 * *fit.cells.direct.a().su);
  // The certificate's u reaches the sample's a through the shared terms: a share that is
  // there and smaller than the whole s.u.
  ASSERT_TRUE(fit.standard_contribution);
  const double added = fit.standard_contribution->direct[0];
  EXPECT_GT(added, 0.0);
  EXPECT_LT(added, *fit.cells.direct.a().su);
  // The same lines without the standard's uncertainty give the fit's part alone.
  Request exact = r;
  exact.standard->uncertainty = {};
  const Result alone = refine(p, exact);
  EXPECT_NEAR(std::hypot(*alone.cells.direct.a().su, added), *fit.cells.direct.a().su,
              1e-9 * *fit.cells.direct.a().su);
}

TEST(Recovery, TemperatureAwayFromTheCertificateIsWarned) {
  PeakProblem p = sample_with_silicon(80.0, 3);
  p.temperature = 297.0;
  Request r;
  r.refine = {Term::zero};
  r.standard = named_standard("si-640c");
  EXPECT_TRUE(warned(refine(p, r), WarningKind::temperature));
  p.temperature = 296.5;
  EXPECT_FALSE(warned(refine(p, r), WarningKind::temperature));
}

TEST(Recovery, ZeroAndDisplacementOnAShortRangeAreWarnedAsConfounded) {
  const PeakProblem p = displaced_cubic(5.43, false, 55.0, 0.002, 11);
  Request r;
  r.refine = {Term::zero, Term::displacement};
  const Result fit = refine(p, r);
  ASSERT_EQ(fit.stop, StopReason::converged);
  // The cell's own g11 correlates with both too; the pair of terms is the warning asked for.
  const auto w = std::find_if(fit.warnings.begin(), fit.warnings.end(), [](const Warning& x) {
    return x.kind == WarningKind::confounded &&
           x.text.starts_with("zero and displacement are confounded: correlation ");
  });
  EXPECT_NE(w, fit.warnings.end());
}

TEST(Recovery, FiveThousandLinesAllRefined) {
  PeakProblem p;
  p.system = 9;
  p.wavelength = kCuKa1;
  Noise noise(5);
  const auto lines = cubic_lines(kSiliconA, kCuKa1, 20.0, 150.0, true);
  for (std::size_t i = 0; i < 5000; ++i) {
    const auto& hkl = lines[i % lines.size()];
    p.peaks.push_back(
        peak(hkl, bragg_brentano(cubic_q(kSiliconA, hkl), kCuKa1, 0.0, 0.0, kRadius) + noise(0.002),
             0.002, i + 1));
  }
  const Result fit = refine(p, Request{});
  ASSERT_EQ(fit.stop, StopReason::converged);
  EXPECT_EQ(fit.observations, 5000);
  EXPECT_EQ(fit.reflections.size(), 5000u);
  EXPECT_NEAR(fit.cells.direct.a().value, kSiliconA, 4 * *fit.cells.direct.a().su);
  EXPECT_NEAR(fit.chi2 / fit.degrees_of_freedom, 1.0, 0.1);
}

TEST(Recovery, LinesOutOfTheFitAreCalculatedAndListed) {
  PeakProblem p = displaced_cubic(kSiliconA, true, 150.0, 0.002, 0);
  p.peaks[1].use = false;
  p.peaks[2].observed += 0.5;  // an outlier the user excludes by its line
  Request r;
  r.refine = {Term::displacement};
  r.excluded_lines = {p.peaks[2].line};
  const Result fit = refine(p, r);
  ASSERT_EQ(fit.stop, StopReason::converged);
  EXPECT_EQ(fit.observations, int(p.peaks.size()) - 2);
  ASSERT_EQ(fit.reflections.size(), p.peaks.size());
  EXPECT_FALSE(fit.reflections[1].in_fit);
  EXPECT_FALSE(fit.reflections[1].excluded);
  EXPECT_FALSE(fit.reflections[2].in_fit);
  EXPECT_TRUE(fit.reflections[2].excluded);
  EXPECT_NEAR(fit.reflections[2].residual, 0.5, 1e-8);
  EXPECT_NEAR(fit.reflections[1].residual, 0.0, 1e-8);
  EXPECT_NEAR(fit.cells.direct.a().value, kSiliconA, 1e-9);
}

TEST(Recovery, SuScaleRules) {
  // Noise at half the stated σ: χ²/ν near 1/4.
  PeakProblem p = displaced_cubic(kSiliconA, true, 150.0, 0.002, 0);
  Noise noise(9);
  for (Peak& k : p.peaks) k.observed += noise(0.001);
  Request r;
  r.refine = {Term::displacement};
  const Result fit = refine(p, r);
  r.su_scale = SuScale::at_least_one;
  const Result floor = refine(p, r);
  r.su_scale = SuScale::none;
  const Result none = refine(p, r);
  EXPECT_LT(fit.su_factor, 0.6);
  EXPECT_EQ(floor.su_factor, 1.0);
  EXPECT_EQ(none.su_factor, 1.0);
  EXPECT_NEAR(*fit.cells.direct.a().su, std::sqrt(fit.su_factor) * *none.cells.direct.a().su,
              1e-12);
  // Without any σ the lines weigh alike, the s.u.s come from the scatter, and it says so.
  for (Peak& k : p.peaks) k.sigma.reset();
  const Result alike = refine(p, r);
  EXPECT_FALSE(alike.weights_from_sigma);
  EXPECT_EQ(alike.su_scale, SuScale::fit);
  EXPECT_TRUE(warned(alike, WarningKind::weights_alike));
}

}  // namespace
}  // namespace latfit::measured

namespace latfit::measured {
namespace {

TEST(Recovery, UndeterminedParametersStopAsSingular) {
  // Orthorhombic lines without l: g33 is not determined by them.
  PeakProblem p;
  p.system = 5;
  p.wavelength = 1.5405929;
  std::size_t line = 1;
  for (const auto& hk :
       {std::array<double, 3>{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}}) {
    const double q = hk[0] * hk[0] / 25.0 + hk[1] * hk[1] / 36.0;
    p.peaks.push_back(
        testing::peak(hk, testing::bragg_brentano(q, 1.5405929, 0, 0, 1), 0.002, line++));
  }
  const Result r = refine(p, Request{});
  EXPECT_EQ(r.stop, StopReason::singular);
  EXPECT_TRUE(r.parameters.empty());
}

}  // namespace
}  // namespace latfit::measured
