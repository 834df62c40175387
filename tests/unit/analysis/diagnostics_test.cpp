/*
 * Checks the figures diagnose gives for each line of a fit: leverage, studentized residuals,
 * Cook's distance and the shift of the cell when the line is deleted. Most tests make cards from a
 * known cell with reproducible noise, fit them with weighted_fit, and pass the fit's state and
 * observations to diagnose. The reference is then a real refit with one line removed or nudged, or
 * a rule of least squares such as the leverages summing to the number of parameters. The remaining
 * tests cover lines that alone fix a parameter, too few degrees of freedom, unusable input and the
 * caller's limits.
 */
#include "analysis/diagnostics.hpp"

#include <gtest/gtest.h>

#include <algorithm>  // for max_element
#include <cmath>      // for sqrt, fabs, pow, isnan
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "analysis/direct_lattice.hpp"
#include "synthetic_fit.hpp"

namespace latfit::analysis {
namespace {

using namespace analysis_test;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The leverages are the diagonal of the hat matrix, a projection onto the space the parameters
// span, so their sum is its rank: the number of refined parameters.
double sum_of_leverages(const Diagnostics& d) {
  double sum = 0;
  for (const ReflectionDiagnostics& r : d.reflections) sum += r.leverage;
  return sum;
}

// Takes the list by value, so the caller's cards stay complete for the next line. The index must
// lie inside the list, since erasing at the end is undefined.
std::vector<Card> without(std::vector<Card> cards, std::size_t i) {
  cards.erase(cards.begin() + static_cast<std::ptrdiff_t>(i));
  return cards;
}

// 30 orthorhombic lines with 2θ noise of 0.016° (fixed seed) and matching e.s.d.s; the line
// 2 0 0 is then moved by 0.08°, five of its e.s.d.s.
struct PlantedOutlier {
  std::vector<Card> clean, moved;
  // This position belongs to 2 0 0 only for this cell and this number of lines; the test that
  // relies on it asserts the indices first.
  std::size_t outlier = 14;
  PlantedOutlier() {
    clean = lowest_cards(reciprocal_of({5.4321, 6.789, 8.1234, 90, 90, 90}), 30, 0.016, true);
    Noise noise(16);
    for (Card& c : clean) c.two_theta += 0.016 * noise.next();
    // The copy is made after the noise is added, so the two sets differ in the one shifted line
    // and in nothing else. Comparing their fits isolates the effect of the outlier.
    moved = clean;
    moved[outlier].two_theta += 0.08;
  }
};

TEST(Diagnostics, PlantedOutlierStandsOutAndItsDeletionRestoresTheCell) {
  const PlantedOutlier problem;
  ASSERT_EQ(problem.moved[problem.outlier].hkl, (std::array<double, 3>{2, 0, 0}));
  const FitResult fit = weighted_fit(5, Correction::none, problem.moved);
  const Diagnostics d = diagnose(fit.state(5, Correction::none), fit.observations);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  EXPECT_EQ(d.parameters, 3);
  EXPECT_EQ(d.observations, 30);
  EXPECT_DOUBLE_EQ(d.leverage_limit, 2.0 * 3 / 30);
  // Only cell parameters that can vary are listed. The three right angles of an orthorhombic cell
  // are missing, and each deletion_shift has its entries in this order.
  ASSERT_EQ(d.cell_parameters,
            (std::vector<CellParameter>{CellParameter::a, CellParameter::b, CellParameter::c,
                                        CellParameter::volume}));

  const ReflectionDiagnostics& out = d.reflections[problem.outlier];
  ASSERT_TRUE(out.rstudent && out.cooks_distance && out.standardized_residual);
  EXPECT_GT(*out.rstudent, 3.5);
  EXPECT_TRUE(out.large_residual);
  EXPECT_FALSE(out.fixes_parameter);
  for (std::size_t i = 0; i < d.reflections.size(); ++i) {
    if (i == problem.outlier) continue;
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_LT(std::fabs(*d.reflections[i].rstudent), std::fabs(*out.rstudent));
    EXPECT_LT(*d.reflections[i].cooks_distance, *out.cooks_distance);
  }

  // a, b, c: the orthorhombic edges are 1/√g_ii, their s.u.s ½ g^(-3/2) σ(g).
  const FitResult clean = weighted_fit(5, Correction::none, problem.clean);
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE("edge " + std::to_string(j));
    // An edge is 1/√g only in a cell with right angles; for the same reason the three fitted
    // parameters are the diagonal elements themselves and the covariance is a 3 × 3 matrix stored
    // row by row.
    const double with_outlier = 1 / std::sqrt(fit.g[j]);
    const double want = 1 / std::sqrt(clean.g[j]);
    const double su = 0.5 * std::pow(clean.g[j], -1.5) * std::sqrt(clean.covariance[j * 3 + j]);
    // The shift is the cell without the line minus the cell with it, so adding it to the fitted
    // edge gives the edge after deletion.
    const double restored = with_outlier + out.deletion_shift[j];
    // The restored edge cannot equal the clean one exactly, because the clean fit still includes 2
    // 0 0 with its ordinary noise. It has to come within one s.u. and closer than the fit with the
    // outlier.
    EXPECT_LT(std::fabs(restored - want), su);
    EXPECT_LT(std::fabs(restored - want), std::fabs(with_outlier - want));
  }
}

// Every leave-one-out figure against a refit without the line: s_(i) in Rstudent, the change
// of every fitted Q in Cook's distance, and the refitted cell in the deletion shift.
TEST(Diagnostics, LeaveOneOutFiguresMatchRefitsWithoutTheLine) {
  struct Case {
    int isym;
    Correction correction;
    Cell cell;
  };
  // The cases cover systems with free and with fixed angles, and two of them refine a correction
  // as well, which then counts as a parameter in p and takes part in every refit.
  const Case cases[] = {
      {5, Correction::none, {5.4321, 6.789, 8.1234, 90, 90, 90}},
      {1, Correction::q_correction, {6.125, 7.304, 8.211, 95.31, 103.72, 88.45}},
      {7, Correction::q_correction, {4.913, 4.913, 5.405, 90, 90, 120}},
      {3, Correction::none, {5.2, 7.1, 8.3, 90, 104.5, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("ISYM " + std::to_string(c.isym));
    std::vector<Card> cards = lowest_cards(reciprocal_of(c.cell), 24, 0.016);
    Noise noise(3);
    for (Card& card : cards) card.two_theta += 0.016 * noise.next();
    const FitResult fit = weighted_fit(c.isym, c.correction, cards);
    const Diagnostics d = diagnose(fit.state(c.isym, c.correction), fit.observations);
    ASSERT_EQ(d.status, DiagnosticsStatus::ok);
    const double p = d.parameters;
    const DirectLattice with_all = direct_lattice(fit.g);

    for (std::size_t i = 0; i < cards.size(); ++i) {
      SCOPED_TRACE("line " + std::to_string(i));
      const ReflectionDiagnostics& r = d.reflections[i];
      const FitResult refit = weighted_fit(c.isym, c.correction, without(cards, i));
      const Observation& o = fit.observations[i];
      const double resid = std::sqrt(o.weight) * (o.q_obs - o.q_calc);
      ASSERT_TRUE(r.rstudent && r.cooks_distance);
      // Rstudent divides the weighted residual from the full fit by the s of the refit without the
      // line. The factor √(1 - h) is there because a line draws the fit towards itself and so
      // shrinks its own residual.
      EXPECT_NEAR(*r.rstudent, resid / (refit.s * std::sqrt(1 - r.leverage)), 1e-8);

      double moved = 0;  // Σ w (Q_calc - Q_calc without i)² over all lines
      for (std::size_t j = 0, jr = 0; j < cards.size(); ++j) {
        const double q_without =
            j == i ? q_of(refit.g, cards[j].hkl) +
                         (c.correction == Correction::q_correction
                              ? fit.observations[j].correction_column * refit.correction
                              : 0)
                   : refit.observations[jr++].q_calc;
        const double dq = fit.observations[j].q_calc - q_without;
        moved += fit.observations[j].weight * dq * dq;
      }
      // Cook's distance is scaled by p and the s of the fit with all lines, unlike Rstudent, which
      // uses the s of the refit.
      EXPECT_NEAR(*r.cooks_distance, moved / (p * fit.s * fit.s), 1e-9);

      const DirectLattice cell = direct_lattice(refit.g);
      // The array is indexed by the numeric value of CellParameter, so its order must be that of
      // the enumeration: edges, angles, volume.
      const double full[] = {cell.a - with_all.a,          cell.b - with_all.b,
                             cell.c - with_all.c,          cell.alpha - with_all.alpha,
                             cell.beta - with_all.beta,    cell.gamma - with_all.gamma,
                             cell.volume - with_all.volume};
      ASSERT_EQ(r.deletion_shift.size(), d.cell_parameters.size());
      for (std::size_t k = 0; k < d.cell_parameters.size(); ++k) {
        const double want = full[static_cast<int>(d.cell_parameters[k])];
        // The volumes here are in the hundreds while the edges are below 10, so the same relative
        // accuracy needs a wider absolute tolerance.
        const double tolerance = d.cell_parameters[k] == CellParameter::volume ? 1e-8 : 1e-10;
        EXPECT_NEAR(r.deletion_shift[k], want, tolerance) << "cell parameter " << k;
      }
    }
  }
}

// With the zero refined, the run's tensor comes from the last cycle and Q_obs from the zero it
// ended on; once the cycles have settled this is the least squares at the final zero, so the
// figures match refits there (x7 then refined about nothing).
TEST(Diagnostics, SettledZeroCyclesMatchRefitsAtTheFinalZero) {
  std::vector<Card> cards = PlantedOutlier().moved;
  // One common shift of all lines is what a zero error looks like. The refined zero has to come
  // back near 0.05, with the planted outlier still present.
  for (Card& c : cards) c.two_theta += 0.05;
  const FitResult fit = weighted_fit(5, Correction::zero_shift, cards, 0, 10);
  ASSERT_NEAR(fit.zero, 0.05, 0.01);
  const Diagnostics d = diagnose(fit.state(5, Correction::zero_shift), fit.observations);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  // This single fit starts from the Q values at the final zero, so its correction is only the step
  // that the cycles had left to take. That step has to be negligible before refits about the same
  // zero can serve as a reference.
  const FitResult exact = fit_observations(5, Correction::zero_shift, fit.observations);
  // Dividing by kPi / 360 turns an angle θ in radians into degrees of 2θ: one degree of 2θ is half
  // a degree of θ.
  EXPECT_LT(std::fabs(exact.correction / (kPi / 360)), 1e-6);  // the step left, degrees
  for (std::size_t i = 0; i < cards.size(); ++i) {
    std::vector<Observation> rest = exact.observations;
    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
    const FitResult refit = fit_observations(5, Correction::zero_shift, rest);
    const Observation& o = exact.observations[i];
    const double resid = std::sqrt(o.weight) * (o.q_obs - o.q_calc);
    const double want = resid / (refit.s * std::sqrt(1 - d.reflections[i].leverage));
    // The tolerance is wider than the 1e-8 used for the fits without a zero, because the run's
    // tensor and the exact fit still differ by the small step checked above.
    EXPECT_NEAR(*d.reflections[i].rstudent, want, 1e-5) << "line " << i;
  }
}

// Monoclinic-B: only 2 0 -2 (e.s.d. 0.016°) and 1 1 1 (0.1°) have hl ≠ 0, so 2 0 -2 carries
// almost all the information on g13 and hence β.
std::vector<Card> monoclinic_cards(bool with_weak_line) {
  const Tensor g = reciprocal_of({5.2, 7.1, 8.3, 90, 104.5, 90});
  std::vector<std::array<double, 3>> indices = {
      {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 0, 1},
      {0, 0, 2}, {0, 0, 3}, {1, 1, 0}, {1, 2, 0}, {2, 1, 0}, {2, 2, 0}, {1, 3, 0},
      {0, 1, 1}, {0, 1, 2}, {0, 2, 1}, {0, 2, 2}, {0, 3, 1}, {2, 0, -2}};
  // The weak line is appended last so that 2 0 -2 keeps position 19 in both variants; the tests
  // address it by that number.
  if (with_weak_line) indices.push_back({1, 1, 1});
  std::vector<Card> cards;
  Noise noise(1);
  for (const auto& m : indices)
    cards.push_back({m, two_theta_of(g, m, kQFactor) + 0.016 * noise.next(), 0.016});
  // The e.s.d. is raised after the card is built, so the line has the same noise as the others but
  // a much smaller weight in the fit.
  if (with_weak_line) cards.back().sigma = 0.1;
  return cards;
}

TEST(Diagnostics, MonoclinicLineCarryingBetaHasHighLeverage) {
  const std::vector<Card> cards = monoclinic_cards(true);
  const std::size_t strong = 19;
  const FitResult fit = weighted_fit(3, Correction::none, cards);
  const Diagnostics d = diagnose(fit.state(3, Correction::none), fit.observations);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  ASSERT_EQ(d.parameters, 4);
  const ReflectionDiagnostics& r = d.reflections[strong];
  // The usual limit is 2p/n = 8/21 = 0.38, and this line comes close to the maximum of 1.
  EXPECT_GT(r.leverage, 2.0 * 4 / 21);
  EXPECT_GT(r.leverage, 0.99);
  EXPECT_TRUE(r.high_leverage);
  // The weak 1 1 1 still says something about g13, so removing the strong line leaves a solvable
  // fit. That keeps 1 - h above zero and the studentized values defined.
  EXPECT_FALSE(r.fixes_parameter);
  EXPECT_TRUE(r.rstudent.has_value());
  const auto most =
      std::max_element(d.reflections.begin(), d.reflections.end(),
                       [](const auto& x, const auto& y) { return x.leverage < y.leverage; });
  EXPECT_EQ(most - d.reflections.begin(), static_cast<std::ptrdiff_t>(strong));

  // The leverage is ∂Q_calc/∂Q_obs of the line: refit with its Q_obs moved, weights kept.
  std::vector<Observation> nudged = fit.observations;
  // With fixed weights the fitted Q values are linear in the observed ones, so the quotient equals
  // the derivative for any step, apart from rounding.
  const double dq_obs = 1e-6;
  nudged[strong].q_obs += dq_obs;
  const FitResult refit = fit_observations(3, Correction::none, nudged);
  const double dq_calc = refit.observations[strong].q_calc - fit.observations[strong].q_calc;
  EXPECT_NEAR(dq_calc / dq_obs, r.leverage, 1e-7);
}

TEST(Diagnostics, LineThatAloneFixesAParameterHasNoStudentizedValues) {
  const FitResult fit = weighted_fit(3, Correction::none, monoclinic_cards(false));
  const Diagnostics d = diagnose(fit.state(3, Correction::none), fit.observations);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  for (std::size_t i = 0; i < d.reflections.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i));
    const ReflectionDiagnostics& r = d.reflections[i];
    if (i == 19) {
      EXPECT_NEAR(r.leverage, 1, 1e-12);
      EXPECT_TRUE(r.fixes_parameter);
      EXPECT_TRUE(r.high_leverage);
      EXPECT_FALSE(r.large_residual);
      EXPECT_FALSE(r.standardized_residual || r.rstudent || r.cooks_distance);
      EXPECT_TRUE(r.deletion_shift.empty());
    } else {
      EXPECT_FALSE(r.fixes_parameter);
      EXPECT_TRUE(r.standardized_residual && r.rstudent && r.cooks_distance);
      // The five entries are a, b, c, β and the volume; α and γ are fixed in this setting.
      EXPECT_EQ(r.deletion_shift.size(), 5u);
    }
  }
  EXPECT_NEAR(sum_of_leverages(d), 4, 1e-10);
}

TEST(Diagnostics, LeveragesSumToTheParametersInEverySystem) {
  struct Case {
    int isym;
    Cell cell;
    int elements;  // free tensor elements
  };
  const Case cases[] = {
      {1, {6.125, 7.304, 8.211, 95.31, 103.72, 88.45}, 6},
      {2, {5.3, 6.1, 7.7, 90, 90, 97.2}, 4},
      {3, {5.2, 7.1, 8.3, 90, 104.5, 90}, 4},
      {4, {6.4, 5.9, 7.2, 93.8, 90, 90}, 4},
      {5, {5.4321, 6.789, 8.1234, 90, 90, 90}, 3},
      {6, {4.7, 4.7, 6.3, 90, 90, 90}, 2},
      {7, {4.913, 4.913, 5.405, 90, 90, 120}, 2},
      {8, {5.427, 5.427, 5.427, 55.28, 55.28, 55.28}, 2},
      {9, {4.0786, 4.0786, 4.0786, 90, 90, 90}, 1},
  };
  for (const Case& c : cases)
    for (const Correction corr :
         {Correction::none, Correction::q_correction, Correction::zero_shift}) {
      SCOPED_TRACE("ISYM " + std::to_string(c.isym) + " correction " +
                   std::to_string(static_cast<int>(corr)));
      std::vector<Card> cards = lowest_cards(reciprocal_of(c.cell), 25, 0.01);
      Noise noise(5);
      // The common offset of 0.03 gives both kinds of correction something to fit, while the noise
      // of 0.01 keeps the residuals from vanishing.
      for (Card& card : cards) card.two_theta += 0.03 + 0.01 * noise.next();
      const FitResult fit = weighted_fit(c.isym, corr, cards);
      const Diagnostics d = diagnose(fit.state(c.isym, corr), fit.observations);
      ASSERT_EQ(d.status, DiagnosticsStatus::ok);
      // Either correction adds one column to the design and so one to the sum of the leverages. A
      // triclinic cell with a zero shift gives 6 + 1 = 7.
      const int p = c.elements + (corr == Correction::none ? 0 : 1);
      EXPECT_EQ(d.parameters, p);
      EXPECT_NEAR(sum_of_leverages(d), p, 1e-10);
      for (const ReflectionDiagnostics& r : d.reflections) {
        EXPECT_GE(r.leverage, 0);
        // A diagonal element of a projection lies between 0 and 1; the small excess allows for
        // rounding.
        EXPECT_LE(r.leverage, 1 + 1e-12);
      }
    }
}

// With one parameter and equal weights the hat matrix is m mᵀ / mᵀm, m = h² + k² + l².
TEST(Diagnostics, EqualWeightsGiveTheOrdinaryHatMatrix) {
  const std::vector<std::array<double, 3>> indices = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1},
                                                      {2, 0, 0}, {2, 1, 0}, {3, 1, 1}};
  std::vector<Observation> obs;
  double sum = 0;
  for (const auto& m : indices) {
    const double x = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    sum += x * x;
    // The weight is the same for each line and cancels from the leverage, which also does not
    // depend on the two Q values.
    obs.push_back({m, 2.5e7, x / 16.6, x / 16.6 + 1e-5, 0});
  }
  const Diagnostics d = diagnose({9, Correction::none, {1 / 16.6, 1 / 16.6, 1 / 16.6}}, obs);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const auto& m = indices[i];
    const double x = m[0] * m[0] + m[1] * m[1] + m[2] * m[2];
    EXPECT_NEAR(d.reflections[i].leverage, x * x / sum, 1e-14);
  }
}

// Inputs that leave nothing to compute: a status saying why, NaN leverages, no other value.
TEST(Diagnostics, UnusableInputGivesAStatusAndNothingElse) {
  // The fit refines a zero shift besides the three edges, so p = 4 in the cases below and three
  // lines are already too few.
  const FitResult fit = weighted_fit(5, Correction::zero_shift, PlantedOutlier().clean);
  using Edit = void (*)(FitState&, std::vector<Observation>&);
  struct Case {
    const char* what;
    // Each edit is a lambda without captures, which converts to a plain function pointer. It can
    // therefore change only the state and the observations it is given.
    Edit edit;
    DiagnosticsStatus want;
  };
  const Case cases[] = {
      {"ISYM 0", [](FitState& s, auto&) { s.isym = 0; }, DiagnosticsStatus::invalid_system},
      {"ISYM 10", [](FitState& s, auto&) { s.isym = 10; }, DiagnosticsStatus::invalid_system},
      {"no lines", [](FitState&, auto& o) { o.clear(); }, DiagnosticsStatus::too_few},
      {"n < p", [](FitState&, auto& o) { o.resize(3); }, DiagnosticsStatus::too_few},
      {"infinite weight",
       [](FitState&, auto& o) { o[7].weight = std::numeric_limits<double>::infinity(); },
       DiagnosticsStatus::non_finite},
      {"NaN weight", [](FitState&, auto& o) { o[7].weight = kNaN; }, DiagnosticsStatus::non_finite},
      {"negative weight", [](FitState&, auto& o) { o[7].weight = -1; },
       DiagnosticsStatus::non_finite},
      {"NaN index", [](FitState&, auto& o) { o[2].hkl[1] = kNaN; }, DiagnosticsStatus::non_finite},
      {"NaN correction column", [](FitState&, auto& o) { o[7].correction_column = kNaN; },
       DiagnosticsStatus::non_finite},
      {"design row overflowing",
       [](FitState&, auto& o) {
         // The design row holds h², and 1e200 squared is beyond the range of a double. The index
         // itself is finite, so checking only the input values would not catch this.
         o[7].hkl = {1e200, 0, 0};
       },
       DiagnosticsStatus::non_finite},
      {"all l = 0: nothing fixes g33",
       [](FitState&, auto& o) {
         // Adding 1 to h keeps a line such as 0 0 2 from turning into 0 0 0. The design is then
         // singular only because the l² column is zero throughout.
         for (Observation& x : o) x.hkl = {x.hkl[0] + 1, x.hkl[1], 0};
       },
       DiagnosticsStatus::singular_design},
      {"zero shift column equal to the h² one",
       [](FitState&, auto& o) {
         // The column is a multiple of the h² column, so a change of the zero cannot be told from
         // a change of g11, although each column alone is valid.
         for (Observation& x : o) x.correction_column = 3 * x.hkl[0] * x.hkl[0];
       },
       DiagnosticsStatus::singular_design},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits fresh copies of the state and the observations, so no edit carries over into
    // the next case.
    FitState state = fit.state(5, Correction::zero_shift);
    std::vector<Observation> obs = fit.observations;
    c.edit(state, obs);
    const Diagnostics d = diagnose(state, obs);
    EXPECT_EQ(d.status, c.want);
    // Even a failed run returns one entry for each observation, so callers can pair the two lists
    // by index without looking at the status first.
    ASSERT_EQ(d.reflections.size(), obs.size());
    for (const ReflectionDiagnostics& r : d.reflections) {
      EXPECT_TRUE(std::isnan(r.leverage));
      EXPECT_FALSE(r.standardized_residual || r.rstudent || r.cooks_distance);
      EXPECT_TRUE(r.deletion_shift.empty());
      EXPECT_FALSE(r.high_leverage || r.large_residual || r.fixes_parameter);
    }
  }
  // The correction column is not looked at when no correction is refined.
  std::vector<Observation> obs = fit.observations;
  obs[4].correction_column = kNaN;
  EXPECT_EQ(diagnose(fit.state(5, Correction::none), obs).status, DiagnosticsStatus::ok);
}

// Each of the three axial lines is the only one to contain its own tensor element, so the fit
// passes through all of them exactly and every line has leverage 1.
TEST(Diagnostics, AsManyLinesAsParametersFixEveryOne) {
  const std::vector<Card> cards = {
      {{1, 0, 0}, 16.3, 0.01}, {{0, 1, 0}, 13.0, 0.01}, {{0, 0, 1}, 10.9, 0.01}};
  const FitResult fit = weighted_fit(5, Correction::none, cards);
  const Diagnostics d = diagnose(fit.state(5, Correction::none), fit.observations);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  for (const ReflectionDiagnostics& r : d.reflections) {
    EXPECT_NEAR(r.leverage, 1, 1e-12);
    EXPECT_TRUE(r.fixes_parameter);
    EXPECT_FALSE(r.standardized_residual || r.rstudent || r.cooks_distance);
    EXPECT_TRUE(r.deletion_shift.empty());
  }
}

// Values that need more degrees of freedom are left out one by one.
TEST(Diagnostics, ResidualFiguresNeedDegreesOfFreedom) {
  const std::vector<Card> all = PlantedOutlier().moved;
  struct Case {
    const char* what;
    // The standardized residual needs s, hence n - p of at least 1. Rstudent needs the s of a fit
    // with one line fewer, hence n - p of at least 2: five lines leave 5 - 1 - 3 = 1 degree of
    // freedom after the deletion.
    std::size_t lines;  // p = 3
    bool standardized, studentized;
  };
  const Case cases[] = {
      {"n - p = 0", 3, false, false},
      {"n - p = 1", 4, true, false},
      {"n - p = 2", 5, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const FitResult fit =
        weighted_fit(5, Correction::none, std::vector<Card>(all.begin(), all.begin() + c.lines));
    const Diagnostics d = diagnose(fit.state(5, Correction::none), fit.observations);
    ASSERT_EQ(d.status, DiagnosticsStatus::ok);
    EXPECT_NEAR(sum_of_leverages(d), 3, 1e-10);
    for (const ReflectionDiagnostics& r : d.reflections) {
      // A line that alone fixes a parameter lacks these values at any number of lines. With three
      // lines and three parameters this holds for each of them.
      if (r.fixes_parameter) continue;
      EXPECT_EQ(r.standardized_residual.has_value(), c.standardized);
      EXPECT_EQ(r.rstudent.has_value(), c.studentized);
      EXPECT_EQ(r.cooks_distance.has_value(), c.studentized);
      EXPECT_EQ(r.deletion_shift.size(), 4u);  // the deletion needs neither
    }
  }
}

TEST(Diagnostics, NonFiniteValuesStayWithTheirLine) {
  const FitResult fit = weighted_fit(5, Correction::none, PlantedOutlier().moved);
  std::vector<Observation> obs = fit.observations;
  // The leverage depends on indices and weights only, so it stays finite for this line. What needs
  // the residual is left out here, while the other lines keep their figures.
  obs[3].q_obs = kNaN;
  obs[5].q_calc = std::numeric_limits<double>::infinity();  // not used: the fit's own Q is
  obs[9].weight = 0;  // no information: leverage 0, no influence
  const Diagnostics d = diagnose(fit.state(5, Correction::none), obs);
  ASSERT_EQ(d.status, DiagnosticsStatus::ok);
  EXPECT_TRUE(d.reflections[5].rstudent.has_value());
  {
    const ReflectionDiagnostics& r = d.reflections[3];
    EXPECT_TRUE(std::isfinite(r.leverage));
    EXPECT_FALSE(r.standardized_residual || r.rstudent || r.cooks_distance || r.large_residual);
    EXPECT_TRUE(r.deletion_shift.empty());
  }
  EXPECT_NEAR(d.reflections[9].leverage, 0, 1e-15);
  // The residual is multiplied by √w = 0, so the value is present and exactly zero, not absent.
  EXPECT_EQ(*d.reflections[9].rstudent, 0);
  for (const double v : d.reflections[9].deletion_shift) EXPECT_NEAR(v, 0, 1e-15);
  EXPECT_TRUE(d.reflections[0].rstudent.has_value());

  // A tensor that is not positive definite has no cell to shift.
  auto state = fit.state(5, Correction::none);
  // A negative g11 has no real edge. The shifts become NaN, but the status stays ok and the
  // residual figures remain, because they do not need the direct cell.
  state.reciprocal_tensor[0] = -1;
  const Diagnostics bad = diagnose(state, fit.observations);
  ASSERT_EQ(bad.status, DiagnosticsStatus::ok);
  for (const double v : bad.reflections[0].deletion_shift) EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(bad.reflections[0].rstudent.has_value());
}

TEST(Diagnostics, LimitsAreTheCallersChoice) {
  const FitResult fit = weighted_fit(5, Correction::none, PlantedOutlier().moved);
  // The first limit multiplies p/n, here 3 × 3/30 = 0.3, and the second is compared with the size
  // of Rstudent. Both flags are set only when the value is strictly above its limit.
  const Diagnostics d = diagnose(fit.state(5, Correction::none), fit.observations, {3, 4.5});
  EXPECT_DOUBLE_EQ(d.leverage_limit, 3.0 * 3 / 30);
  for (const ReflectionDiagnostics& r : d.reflections) {
    EXPECT_EQ(r.large_residual, std::fabs(*r.rstudent) > 4.5);
    EXPECT_EQ(r.high_leverage, r.leverage > 0.3);
  }
}

}  // namespace
}  // namespace latfit::analysis
