// The table of observed and calculated angles, and the fit statistics.
#include "lattice/observation_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "../support/hand_refinement.hpp"
#include "../support/synthetic.hpp"
#include "lattice/correction_statistics.hpp"

namespace latfit::lattice {
namespace {

using fixtures::HandRefinement;
using fixtures::kCubic5;
using fixtures::kCuQFactor;

// Degrees per radian, about 57.29578: multiply to get degrees, divide to get radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;

// The refinement result is filled in by hand in the fixture, so the expected numbers do not depend
// on the least-squares code.
ObservationTable table_of(const HandRefinement& t, numeric::Notes& notes) {
  return observation_table(t.problem, t.refinement, notes);
}

// 2-theta of a Q, in double precision.
double two_theta_of(double q, double q_factor) {
  // This inverts Q = q_factor * sin²θ and doubles the angle. Q = 0.12 with the factor used here
  // gives about 30.95 degrees.
  return 2.0 * std::asin(std::sqrt(q / q_factor)) * kDegrees;
}

TEST(ObservationTable, WorkedRow) {
  HandRefinement t(kCubic5, 0, 0.020f, 1);
  // The observed Q and the weight are given directly as the last two values. For 1 1 1 the
  // calculated Q is 3 * 0.04 = 0.12, against 0.120132 observed.
  t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);

  ASSERT_EQ(table.row_count, 1);
  const ObservationRow& row = table.rows()[0];
  EXPECT_EQ(row.hkl, (std::array<std::int32_t, 3>{1, 1, 1}));
  EXPECT_EQ(row.two_theta_obs, 30.990f);
  EXPECT_EQ(row.two_theta_true, 30.990f - 0.020f);
  EXPECT_NEAR(row.q_calc, 0.12, 1e-8);
  EXPECT_NEAR(row.two_theta_calc, two_theta_of(0.12, kCuQFactor), 1e-4);
  // Exact equality ties the column to the rounded values in the same row, so the difference agrees
  // with the two angles it is taken from.
  EXPECT_EQ(row.delta_two_theta, row.two_theta_true - row.two_theta_calc);
  EXPECT_EQ(row.sigma_two_theta, 0.100f);
  EXPECT_EQ(row.delta_over_sigma, row.delta_two_theta / 0.100f);
  EXPECT_NEAR(row.d_obs, 1.0 / std::sqrt(0.120132), 1e-6);
  EXPECT_NEAR(row.d_calc, 1.0 / std::sqrt(0.12), 1e-6);

  // No degrees of freedom leave the weighted sum undivided.
  const FitStatistics& fit = table.fit;
  // One reflection for one free parameter leaves 1 - 1 = 0 degrees of freedom; dividing by that
  // would make the variance infinite.
  EXPECT_EQ(fit.degrees_of_freedom, 0);
  const float r = 0.120132f - 0.12f;
  EXPECT_FLOAT_EQ(fit.unit_weight_variance, r * r);
  EXPECT_FLOAT_EQ(fit.error_of_fit, std::fabs(r));
  EXPECT_EQ(fit.mean_delta_two_theta, row.delta_two_theta);
  EXPECT_NEAR(fit.mean_delta_q, 0.120132 - 0.12, 1e-6);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(table.notes_end, 0u);
}

// A hexagonal cell (g12 = g11/2) exercises the cross terms with a negative index; the second
// reflection has its own wavelength (1.2 A), which must convert its Q back to its own angle.
TEST(ObservationTable, SeveralReflectionsAndTheirStatistics) {
  HandRefinement t({0.0833333f, 0.0833333f, 0.0277778f, 0.0416667f, 0.0f, 0.0f, 0.0f}, 0, 0.010f,
                   2);
  t.add(1, 1, 0, 45.406f, 0.05f, kCuQFactor, 0.2509406507015228f, 2.0f);
  // The factor 2.7777777 is 4 / 1.2². For -1 2 1 the cross term is 2 * (-1 * 2) * 0.0416667 =
  // -0.1666668, which brings Q-calc to about 0.277778.
  t.add(-1, 2, 1, 36.900f, 0.05f, 2.777777671813965f, 0.27807021141052246f, 2.0f);
  t.add(0, 0, 3, 45.330f, 0.05f, kCuQFactor, 0.2501453459262848f, 2.0f);
  t.add(2, 0, 1, 55.100f, 0.05f, kCuQFactor, 0.36041325330734253f, 2.0f);
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);

  const fixtures::Tensor g = {0.0833333, 0.0833333, 0.0277778, 0.0416667, 0, 0};
  const double q1 = fixtures::q_of(g, -1, 2, 1);
  EXPECT_NEAR(table.rows()[1].q_calc, q1, 1e-6);
  EXPECT_NEAR(table.rows()[1].two_theta_calc, two_theta_of(q1, 4.0 / (1.2 * 1.2)), 1e-3);
  EXPECT_EQ(table.rows()[1].hkl, (std::array<std::int32_t, 3>{-1, 2, 1}));

  const FitStatistics& fit = table.fit;
  // Four reflections less two parameters. The squared residuals, each times its weight of 2, sum
  // to about 2.957e-6, and half of that is the variance below.
  EXPECT_EQ(fit.degrees_of_freedom, 2);
  EXPECT_FLOAT_EQ(fit.unit_weight_variance, 1.4784025e-06f);  // weighted residual sum / 2
  EXPECT_FLOAT_EQ(fit.error_of_fit, std::sqrt(1.4784025e-06f));
  EXPECT_FLOAT_EQ(fit.mean_delta_two_theta, 0.06609344f / 4);  // signed: -0.058 cancels in part
  // Unlike the angle average, this one takes magnitudes: 0.000941 + 0.000293 + 0.000145 + 0.000698
  // is about 0.002076, although 2 0 1 has an observed Q below the calculated one. Both averages
  // divide by the 4 reflections, not by the 2 degrees of freedom.
  EXPECT_FLOAT_EQ(fit.mean_delta_q, 0.0020761788f / 4);
  EXPECT_TRUE(notes.empty());
}

TEST(ObservationTable, ExactFitGivesZeroErrorAndZeroAverages) {
  // g = 1/16 makes every Q exact in binary; the observed angles are the true ones.
  HandRefinement t({0.0625f, 0.0625f, 0.0625f, 0.0f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 1);
  const float indices[4][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  for (const auto& hkl : indices) {
    // The sums of squares 1, 2, 3 and 4 over 16 have no rounding error in float, so the residuals
    // in Q can be tested against exact zero.
    const float q = 0.0625f * (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]);
    const auto two_theta = static_cast<float>(two_theta_of(q, kCuQFactor));
    t.add(hkl[0], hkl[1], hkl[2], two_theta, 0.05f, kCuQFactor, q, 5.0f);
  }
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);

  EXPECT_EQ(table.fit.unit_weight_variance, 0.0f);
  EXPECT_EQ(table.fit.error_of_fit, 0.0f);
  EXPECT_EQ(table.fit.mean_delta_q, 0.0f);
  EXPECT_EQ(table.fit.degrees_of_freedom, 3);
  // The angles were rounded to float and come back through an arcsine, so here a small tolerance
  // is needed.
  EXPECT_NEAR(table.fit.mean_delta_two_theta, 0.0f, 1e-4f);
  for (const ObservationRow& row : table.rows()) {
    EXPECT_LT(std::fabs(row.delta_two_theta), 0.0005f);  // printed as 0.000
    EXPECT_EQ(row.d_obs, row.d_calc);
  }
}

// The correction parameter enters Q-calc only for ICORR < 0; a zero correction enters
// through 2theta-true alone.
TEST(ObservationTable, QCorrectionTermOnlyForNegativeIcorr) {
  // Each call uses the same cell, reflection and correction of 0.002 and varies ICORR alone, so a
  // difference between rows comes from how ICORR is handled. The row is returned by value because
  // the table is a temporary.
  const auto row_for = [](std::int32_t ICORR) {
    HandRefinement t({0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f, 0.002f}, ICORR, 0.020f, 1);
    t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
    numeric::Notes notes;
    return table_of(t, notes).rows()[0];
  };
  const ObservationRow q_corrected = row_for(-1), none = row_for(0), zero = row_for(2);
  // This is the sine of the full angle 2θ, not of θ. The added term is 0.002 * q_factor *
  // sin²(2θ), about 0.00089, which moves the calculated angle from about 30.95 to 31.07.
  const double s = std::sin(30.970 / kDegrees);
  EXPECT_NEAR(q_corrected.q_calc - none.q_calc, 0.002 * static_cast<double>(kCuQFactor) * s * s,
              1e-7);
  EXPECT_NEAR(q_corrected.two_theta_calc, 31.070f, 5e-4f);
  EXPECT_EQ(zero.q_calc, none.q_calc);
  EXPECT_EQ(zero.two_theta_calc, none.two_theta_calc);
  EXPECT_EQ(zero.two_theta_true, none.two_theta_true);
}

TEST(ObservationTable, ReflectionBeyondTheWavelengthsReachIsNotedAndShows180) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  t.add(10, 0, 0, 150.0f, 0.100f, kCuQFactor, 1.628f, 1.0f);  // Q-calc 4.0 > QFAC
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);

  const ObservationRow& row = table.rows()[1];
  // The sine comes out near 1.54, beyond the arcsine's range, and is taken as 1, which gives 180
  // degrees. The spacing needs no sine and stays 1 / sqrt(4) = 0.5.
  EXPECT_NEAR(row.two_theta_calc, 180.0f, 1e-4f);
  EXPECT_NEAR(row.d_calc, 0.5f, 1e-7f);
  // The capped angle still enters the average: about 0.037 from the first row and 150 - 180 = -30
  // from the second, halved.
  EXPECT_NEAR(table.fit.mean_delta_two_theta, -14.98129f, 1e-5f);
  // One note, from the arcsine, naming the reflection.
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].function, numeric::CheckedFunction::arcsine);
  EXPECT_NEAR(notes[0].argument, std::sqrt(4.0 / static_cast<double>(kCuQFactor)), 1e-6);
  EXPECT_EQ(notes[0].what, "SIN THETA-CALC FOR 2THETA-CALC");
  // Reflections are numbered from 1 in the notes, while rows are indexed from 0.
  EXPECT_EQ(notes[0].reflection, 2);
  // notes_end is the running count of notes after a row. A row's own notes therefore lie between
  // the previous row's end and its own: none for the first row, one for the second.
  EXPECT_EQ(table.rows()[0].notes_end, 0u);
  EXPECT_EQ(row.notes_end, 1u);
  EXPECT_EQ(table.notes_end, 1u);
}

TEST(ObservationTable, NegativeQcalcGivesUndefinedValuesAndGoesOn) {
  HandRefinement t({0.04f, 0.04f, 0.04f, -0.05f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 1);
  t.add(1, 1, 0, 20.0f, 0.100f, kCuQFactor, 0.05f, 1.0f);  // Q-calc 0.08 - 0.1 < 0
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);

  const ObservationRow& row = table.rows()[0];
  // The root of a negative Q gives NaN, which passes through the arcsine into both differences.
  // The observed spacing is independent of it: 1 / sqrt(0.05) = 4.472.
  EXPECT_TRUE(std::isnan(row.two_theta_calc));
  EXPECT_TRUE(std::isnan(row.delta_two_theta));
  EXPECT_TRUE(std::isnan(row.delta_over_sigma));
  EXPECT_TRUE(std::isnan(row.d_calc));
  EXPECT_NEAR(row.d_obs, 4.472136f, 1e-6f);
  // The weighted sum takes Q-calc itself, which is defined; the averages are not.
  EXPECT_NEAR(table.fit.error_of_fit, 0.07f, 1e-6f);
  EXPECT_TRUE(std::isnan(table.fit.mean_delta_two_theta));
  EXPECT_TRUE(std::isnan(table.fit.mean_delta_q));

  // Square root of Q-calc/QFAC, arcsine of the undefined sine, square root of Q-calc.
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].function, numeric::CheckedFunction::square_root);
  EXPECT_EQ(notes[0].what, "Q-CALC/QFAC FOR SIN THETA-CALC");
  EXPECT_EQ(notes[1].function, numeric::CheckedFunction::arcsine);
  EXPECT_TRUE(std::isnan(notes[1].argument));
  EXPECT_EQ(notes[2].function, numeric::CheckedFunction::square_root);
  EXPECT_NEAR(notes[2].argument, -0.02f, 1e-7f);
  EXPECT_EQ(notes[2].what, "Q-CALC FOR D-CALC");
  for (const numeric::Note& n : notes) EXPECT_EQ(n.reflection, 1);

  // The statistics step after it still runs to its end.
  t.problem.settings.wavelength_sigma = 0.0001f;
  const CorrectionStatistics stats =
      correction_statistics(t.problem.settings, t.refinement, table.fit, notes);
  EXPECT_TRUE(stats.widened);
  EXPECT_EQ(stats.notes_end, 3u);
}

TEST(ObservationTable, ZeroQGivesInfiniteSpacingsWithoutNotes) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  // Zero is within the domain of both the square root and the arcsine, so no note is due. The
  // spacings become 1/0, yet the averages must stay at zero.
  t.add(0, 0, 0, 0.0f, 0.100f, kCuQFactor, 0.0f, 1.0f);
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);
  const ObservationRow& row = table.rows()[0];
  EXPECT_EQ(row.two_theta_calc, 0.0f);
  EXPECT_EQ(row.d_obs, std::numeric_limits<float>::infinity());
  EXPECT_EQ(row.d_calc, std::numeric_limits<float>::infinity());
  EXPECT_EQ(table.fit.mean_delta_two_theta, 0.0f);
  EXPECT_EQ(table.fit.mean_delta_q, 0.0f);
  EXPECT_TRUE(notes.empty());
}

TEST(ObservationTable, PrintedIndicesTruncateTowardZeroAndNeverOverflow) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // The limits are chosen at the edge of the type: 2147483520 is the largest float below 2^31, and
  // 2^31 itself is one past the maximum. Converting such a value directly is undefined in C++, so
  // out-of-range input must give the nearest limit and NaN must give 0.
  const struct {
    float x;
    std::int32_t want;
  } cases[] = {
      {1.9f, 1},
      {-1.9f, -1},
      {-0.5f, 0},
      {12.0f, 12},
      {2147483520.0f, 2147483520},
      {-2147483648.0f, kMin},
      {2147483648.0f, kMax},
      {-3.0e9f, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  // The second and third indices stay at -1 and 0, which shows that an extreme first index leaves
  // its neighbours unchanged.
  for (const auto& c : cases) t.add(c.x, -1, 0, 30.990f, 0.100f, kCuQFactor, 0.12f, 1.0f);
  numeric::Notes notes;
  const ObservationTable table = table_of(t, notes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& hkl = table.rows()[i].hkl;
    EXPECT_EQ(hkl[0], cases[i].want) << cases[i].x;
    EXPECT_EQ(hkl[1], -1);
    EXPECT_EQ(hkl[2], 0);
  }
}

}  // namespace
}  // namespace latfit::lattice
