/*
 * Fits equations of state to rows made from known parameters and checks that these come back.
 * volume_at inverts the pressure model, rows_of turns the volumes into 17 rows, with noise if a
 * generator is passed, and fit_equation_of_state has to undo both. Exact rows test the parameters,
 * noisy ones the s.u.s and the F-test between orders. The generators have fixed seeds, so a
 * failure can be repeated. The remaining tests cover refused rows and the cubed axis lengths that
 * let an axis be fitted like a volume.
 */
#include "eos/eos_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace latfit::eos {
namespace {

// V₀, K₀ and K′ in that order. K′ is kept away from 4, the value the second order implies, so that
// the two orders differ.
const EosParameters kTruth{210.0, 80.0, 5.5};

// The volume at P by bisection of the model.
double volume_at(EosModel m, const EosParameters& e, double p) {
  // Pressure falls as volume grows, so too high a pressure at mid moves the lower end up. The root
  // must lie between 0.5 and 1.2 V₀; the rows need 0 to 8 above P_c, and 0 is at V₀ itself. 200
  // halvings take the bracket down to the resolution of a double.
  double lo = 0.5 * e.v0, hi = 1.2 * e.v0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (eos_pressure(m, e, mid).pressure > p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

std::vector<EosRow> rows_of(EosModel m, const EosParameters& e, double pc,
                            std::mt19937_64* noise = nullptr, double sv = 0.02, double sp = 0.02) {
  std::normal_distribution<double> normal;
  std::vector<EosRow> rows;
  for (int k = 0; k <= 16; ++k) {
    const double p = pc + 0.5 * k;
    // The model gives the pressure above P_c, so P_c comes off before the volume is sought, while
    // the row keeps the full pressure. With pc = 1.5 the rows run from 1.5 to 9.5 and the first
    // volume is V₀.
    EosRow r{volume_at(m, e, p - pc), sv, p, sp};
    if (noise) {
      r.volume += sv * normal(*noise);
      r.pressure += sp * normal(*noise);
    }
    rows.push_back(r);
  }
  return rows;
}

// Noise-free rows of each model give its parameters back, with P_c and with V₀ held; rows at
// P_c are kept.
TEST(EosFit, RecoversEachModelExactly) {
  for (const EosModel m : {EosModel::birch_murnaghan_2, EosModel::birch_murnaghan_3,
                           EosModel::vinet, EosModel::murnaghan}) {
    // The second order has no K′ of its own: rows made with 5.5 would not be described by the 4
    // its fit reports.
    const double kp = m == EosModel::birch_murnaghan_2 ? 4.0 : kTruth.k_prime;
    const EosParameters truth{kTruth.v0, kTruth.k0, kp};
    for (const double pc : {0.0, 1.5})
      for (const bool hold : {false, true})
        for (const bool weighted : {false, true}) {
          EosOptions o;
          o.model = m;
          o.critical_pressure = pc;
          o.weighted = weighted;
          if (hold) o.fixed_v0 = truth.v0;
          const EosOutcome r = fit_equation_of_state(rows_of(m, truth, pc), o);
          ASSERT_TRUE(r.fit) << model_name(m) << ": " << r.error;
          EXPECT_NEAR(r.fit->v0.value, truth.v0, 1e-9) << model_name(m);
          EXPECT_NEAR(r.fit->k0.value, truth.k0, 1e-7) << model_name(m);
          EXPECT_NEAR(r.fit->k_prime.value, kp, 1e-8) << model_name(m);
          // Only refined values carry an s.u.: a held V₀ has none, nor has the K′ that the second
          // order fixes.
          EXPECT_EQ(r.fit->v0.su.has_value(), !hold);
          EXPECT_EQ(r.fit->k_prime.su.has_value(), m != EosModel::birch_murnaghan_2);
          EXPECT_EQ(r.fit->weighted, weighted);
          // Holding V₀ frees one degree: 17 rows and three parameters leave 14, or 15 with V₀
          // held.
          EXPECT_EQ(r.fit->fit.degrees_of_freedom, 17 - model_parameter_count(m) + (hold ? 1 : 0));
        }
  }
}

// 100 noise draws of the weighted 3rd-order fit, σ(V) carried as effective variance: V₀, K₀ and
// K′ within 2 s.u. of the truth in nearly every draw, the s.u.s within 20 % of the spread.
TEST(EosFit, MonteCarloOfTheWeightedThirdOrder) {
  std::mt19937_64 noise(11);
  const int draws = 100;
  double sum[3] = {}, sum2[3] = {}, su2[3] = {};
  int within[3] = {};
  const double truth[3] = {kTruth.v0, kTruth.k0, kTruth.k_prime};
  for (int d = 0; d < draws; ++d) {
    // One generator runs through all the draws; starting it anew here would repeat the same rows
    // 100 times.
    const EosOutcome r = fit_equation_of_state(
        rows_of(EosModel::birch_murnaghan_3, kTruth, 0.0, &noise), EosOptions{});
    ASSERT_TRUE(r.fit) << r.error;
    const EosValue* v[3] = {&r.fit->v0, &r.fit->k0, &r.fit->k_prime};
    for (int i = 0; i < 3; ++i) {
      const double e = v[i]->value - truth[i];
      sum[i] += e;
      sum2[i] += e * e;
      su2[i] += *v[i]->su * *v[i]->su;
      within[i] += std::fabs(e) < 2 * *v[i]->su;
    }
  }
  for (int i = 0; i < 3; ++i) {
    // The spread is the standard deviation of the errors over the draws, with their mean taken
    // off. The root mean square of the reported s.u.s must come within 0.8 to 1.2 times it.
    const double mean = sum[i] / draws, spread = std::sqrt(sum2[i] / draws - mean * mean);
    // About 95 of 100 normal errors fall within two s.u.; 90 leaves room for chance.
    EXPECT_GE(within[i], 90) << i;
    EXPECT_NEAR(std::sqrt(su2[i] / draws) / spread, 1.0, 0.2) << i;
  }
}

// The F-test finds K′ ≠ 4 in rows drawn with K′ = 6.5 and not in rows drawn with K′ = 4.
TEST(EosFit, FTestOfTheThirdAgainstTheSecondOrder) {
  for (const double kp : {4.0, 6.5}) {
    // Seeded inside the loop, so both values of K′ meet the same noise and differ only in the
    // truth.
    std::mt19937_64 noise(3);
    const std::vector<EosRow> rows =
        rows_of(EosModel::birch_murnaghan_3, {210.0, 80.0, kp}, 0.0, &noise);
    EosOptions second, third;
    second.model = EosModel::birch_murnaghan_2;
    const EosFit f2 = *fit_equation_of_state(rows, second).fit;
    const EosFit f3 = *fit_equation_of_state(rows, third).fit;
    const std::optional<FTest> t = third_against_second_order(f2, f3);
    ASSERT_TRUE(t);
    // The orders differ by one parameter, 15 − 14 = 1, and the third order leaves 17 − 3 = 14
    // degrees.
    EXPECT_EQ(t->d1, 1);
    EXPECT_EQ(t->d2, 14);
    if (kp == 4.0) {
      EXPECT_GT(t->p_value, 0.01);
    } else {
      EXPECT_LT(t->p_value, 1e-6);
    }
    // The simpler fit has to come first; the other way round there is no test to give.
    EXPECT_FALSE(third_against_second_order(f3, f2));
  }
}

TEST(EosFit, RefusesBadRows) {
  std::vector<EosRow> rows = rows_of(EosModel::birch_murnaghan_3, kTruth, 0.0);
  const std::vector<EosRow> two(rows.begin(), rows.begin() + 2);
  std::vector<EosRow> negative = rows, nan_pressure = rows;
  // Messages count rows from 1, so index 4 is reported as row 5 and index 2 below as row 3.
  negative[4].volume = -1.0;
  nan_pressure[2].pressure = NAN;
  EosOptions held;
  held.fixed_v0 = 0.0;
  const struct {
    std::string error;
    const char* message;
  } cases[] = {
      {fit_equation_of_state(two, EosOptions{}).error,
       "2 rows for 3 parameters: fewer rows than parameters"},
      {fit_equation_of_state(negative, EosOptions{}).error, "row 5: the volume is not a positive"},
      {fit_equation_of_state(nan_pressure, EosOptions{}).error, "row 3: the pressure or an s.u."},
      {fit_equation_of_state(rows, held).error, "the held V0 is not positive"},
  };
  for (const auto& c : cases) EXPECT_NE(c.error.find(c.message), std::string::npos) << c.error;
  // Without s.u.s the fit is unweighted.
  for (EosRow& r : rows) r.volume_su = r.pressure_su = 0.0;
  EXPECT_FALSE(fit_equation_of_state(rows, EosOptions{}).fit->weighted);
}

// The linearised EoS of an axis fits a³ with σ(a³) = 3a²σ(a); rows of a length other than
// the pressures' are none.
TEST(EosFit, AxisRowsAreTheCubes) {
  strain::Matrix6 c{};
  // The variance of b, so σ(b) = 0.01. Axis 1 is b, counted from 0: 2³ = 8 with s.u. 3 · 2² · 0.01
  // = 0.12. The second cell has no covariance and gets an s.u. of 0.
  c[1][1] = 1e-4;
  const std::vector<strain::CellWithCovariance> cells = {{{5, 2, 7, 90, 90, 90}, c},
                                                         {{5, 3, 7, 90, 90, 90}, std::nullopt}};
  const std::vector<double> p = {0.0, 1.5}, p_su = {0.01, 0.02};
  const std::vector<EosRow> rows = axis_rows(cells, 1, p, p_su);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].volume, 8.0);
  EXPECT_DOUBLE_EQ(rows[0].volume_su, 0.12);
  EXPECT_EQ(rows[1].volume, 27.0);
  EXPECT_EQ(rows[1].volume_su, 0.0);
  EXPECT_EQ(rows[1].pressure, 1.5);
  EXPECT_EQ(rows[1].pressure_su, 0.02);
  EXPECT_TRUE(axis_rows(cells, 1, {p.data(), 1}, p_su).empty());
  // Axes run from 0 to 2, so 3 gives no rows.
  EXPECT_TRUE(axis_rows(cells, 3, p, p_su).empty());
}

}  // namespace
}  // namespace latfit::eos
