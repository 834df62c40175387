/*
 * Checks the fits of strain against temperature or pressure on cells built from known strains, so
 * that the right answer is known beforehand. Each test makes a series of cells, passes it through
 * strain_series with a chosen reference row, and fits the resulting strains against x. Fitted axes
 * are numbered by the series' labels, not by a, b, c, so tests that compare with the construction
 * go through label_along. The unweighted line is checked against sums written out here, the
 * weighted fit against exact series and repeated noise, and the rest are the power law in
 * pressure, the refusals and the guess of what x is.
 */
#include "strain/strain_fit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "strained_cells.hpp"

namespace latfit::strain {
namespace {

// An orthorhombic cell with principal expansivities 30, −12 and 8 MK⁻¹ along a, b, c:
// E_ii = α_i (T − T₀) exactly.
constexpr double kRates[3] = {30e-6, -12e-6, 8e-6};
const Cell kOrtho{5, 6, 7, 90, 90, 90};
// The s.u.s of a, b and c serve both as the stated variances and as the size of the noise drawn;
// the Monte Carlo test needs the two to agree.
constexpr double kSigma[3] = {1e-4, 1.2e-4, 1.4e-4};

std::vector<double> temperatures() {
  std::vector<double> t;
  // 100 to 400 in steps of 20; the first value is the T₀ at which the cell is kOrtho.
  for (int k = 0; k < 16; ++k) t.push_back(100.0 + 20.0 * k);
  return t;
}

Cell ortho_at(double dt) {
  return test::cell_of_strain(
      kOrtho, {{{kRates[0] * dt, 0, 0}, {0, kRates[1] * dt, 0}, {0, 0, kRates[2] * dt}}});
}

// Null gives the exact series. Otherwise the caller's generator is advanced by three draws a cell,
// so a further call with it gives fresh noise. The angles have neither noise nor variance, so the
// principal axes stay along a, b and c.
std::vector<CellWithCovariance> ortho_series(std::mt19937_64* noise) {
  Matrix6 c{};
  for (int i = 0; i < 3; ++i) c[i][i] = kSigma[i] * kSigma[i];
  std::normal_distribution<double> normal;
  std::vector<CellWithCovariance> cells;
  for (const double t : temperatures()) {
    Cell cell = ortho_at(t - 100.0);
    if (noise) {
      cell.a += kSigma[0] * normal(*noise);
      cell.b += kSigma[1] * normal(*noise);
      cell.c += kSigma[2] * normal(*noise);
    }
    cells.push_back({cell, c});
  }
  return cells;
}

// Which label's axis lies along the frame's axis i.
int label_along(const StrainSeries& s, int i) {
  // Labels follow the order of the strains, not a, b, c. Against row 0, row 1 has strains of about
  // 6e-4, −2.4e-4 and 1.6e-4 along a, b and c, so label 0 is b, 1 is c and 2 is a. The sign of an
  // axis is free, hence fabs. Row 1 must not be an unstrained row at the start.
  for (int label = 0; label < 3; ++label)
    if (std::fabs(s.rows[1].axis[label][i]) > 0.99) return label;
  // Callers use the result as an index unchecked, so each series must have its axes along the
  // frame's.
  return -1;
}

// Unweighted, the fit is the textbook line: slope Sxy/Sxx, s.u. √(s²/Sxx), the reference's
// zero strain one of the points.
TEST(PrincipalStrainFit, UnweightedIsTheStandardLine) {
  std::mt19937_64 noise(7);
  const std::vector<CellWithCovariance> cells = ortho_series(&noise);
  const std::vector<double> x = temperatures();
  const StrainSeries s = *strain_series(cells, 0, StrainKind::lagrangian).series;
  const Outcome<PrincipalFit> fit =
      fit_principal_strains(s, x, XKind::temperature, Polynomial::linear, Weighting::none);
  ASSERT_TRUE(fit.value) << fit.error;
  EXPECT_FALSE(fit.value->weighted);
  const double n = static_cast<double>(x.size());
  // Here i is a label on both sides: the sums use the same principal strains that were fitted, so
  // no mapping to a, b, c is needed.
  for (int i = 0; i < 3; ++i) {
    double mx = 0, my = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      mx += x[k] / n;
      my += s.rows[k].principal[i] / n;
    }
    double sxx = 0, sxy = 0, rss = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
      sxx += (x[k] - mx) * (x[k] - mx);
      sxy += (x[k] - mx) * (s.rows[k].principal[i] - my);
    }
    const double slope = sxy / sxx;
    for (std::size_t k = 0; k < x.size(); ++k) {
      const double r = s.rows[k].principal[i] - my - slope * (x[k] - mx);
      rss += r * r;
    }
    const CurveFit& axis = fit.value->axis[i];
    EXPECT_NEAR(axis.fit.parameter[1], slope, 1e-12 * std::fabs(slope));
    // The absolute 1e-15 keeps the tolerance from vanishing should the intercept come near zero.
    EXPECT_NEAR(axis.fit.parameter[0], my - slope * mx, 1e-9 * std::fabs(my - slope * mx) + 1e-15);
    EXPECT_NEAR(axis.at_mean.value.value(), 1e6 * slope, 1e-6 * std::fabs(slope));
    EXPECT_NEAR(axis.at_mean.su, 1e6 * std::sqrt(rss / (n - 2) / sxx), 1e-9 * axis.at_mean.su);
    // 16 rows less 2 parameters; the reference row counts as a point like the others.
    EXPECT_EQ(axis.fit.degrees_of_freedom, 14);
  }
}

// Weighted, the fit passes through the reference row (here the 4th), whose zero strain has no
// error; a noise-free series gives the rates exactly, at every row, in MK⁻¹ and, for a
// pressure, TPa⁻¹.
TEST(PrincipalStrainFit, WeightedPassesThroughTheReference) {
  const StrainSeries s = *strain_series(ortho_series(nullptr), 3, StrainKind::lagrangian).series;
  const std::vector<double> x = temperatures();
  for (const Polynomial model : {Polynomial::linear, Polynomial::quadratic}) {
    const Outcome<PrincipalFit> fit =
        fit_principal_strains(s, x, XKind::temperature, model, Weighting::propagated);
    ASSERT_TRUE(fit.value) << fit.error;
    EXPECT_TRUE(fit.value->weighted);
    for (int i = 0; i < 3; ++i) {
      const std::vector<double>& c = fit.value->axis[i].fit.parameter;
      // The parameters are coefficients of powers of x itself, not of x less its mean, so the
      // curve can be evaluated at x[3] directly.
      const double at_reference = c[0] + c[1] * x[3] + (c.size() > 2 ? c[2] * x[3] * x[3] : 0.0);
      EXPECT_NEAR(at_reference, 0.0, 1e-15);
      // Against row 3 the Lagrangian strain is α (T − T₃)/(1 + 2α (T₃ − T₀)), still linear.
      const double alpha = kRates[label_along(s, i)];
      // Along one axis 1 + 2E is the squared length ratio, so changing the reference divides it by
      // its value at T₃, and that gives the divisor. For α = 30e-6 and T₃ − T₀ = 60 the rate is
      // 30/1.0036, about 29.89 MK⁻¹.
      const double rate = 1e6 * alpha / (1 + 2 * alpha * (x[3] - x[0]));
      // The series is exactly linear, so the quadratic model must give this same constant rate at
      // every row, the reference included.
      for (const Rate& r : fit.value->axis[i].at_row) EXPECT_NEAR(r.value.value(), rate, 1e-8);
    }
  }
  // The same numbers are now read as pressures in GPa. A compressibility is minus the slope, so b,
  // which shrinks as x grows, gives a positive value, about 0.01202 TPa⁻¹; 1e3 turns GPa⁻¹ into
  // TPa⁻¹.
  const Outcome<PrincipalFit> pressure =
      fit_principal_strains(s, x, XKind::pressure, Polynomial::linear, Weighting::propagated);
  EXPECT_NEAR(pressure.value->axis[label_along(s, 1)].at_mean.value.value(),
              1e3 * 12e-6 / (1 - 2 * 12e-6 * 60), 1e-12);
}

// 100 noise draws of the weighted fit: the truth within 2 s.u. in nearly every draw, and the
// s.u.s (RMS) within 20 % of the estimates' spread. The reference row's own noise shifts every
// strain, so the spread tests the cross-row covariance too.
TEST(PrincipalStrainFit, MonteCarloOfTheWeightedFit) {
  // One generator runs through all the draws, so each differs, while the fixed seed makes the
  // whole test repeatable.
  std::mt19937_64 noise(20270102);
  const std::vector<double> x = temperatures();
  double sum[3] = {}, sum2[3] = {}, su2[3] = {}, volume_sum = 0, volume_sum2 = 0, volume_su2 = 0;
  int within[3] = {};
  const int draws = 100;
  const double volume_rate = 1e6 * (kRates[0] + kRates[1] + kRates[2]);  // to first order
  for (int d = 0; d < draws; ++d) {
    const StrainSeries s = *strain_series(ortho_series(&noise), 0, StrainKind::lagrangian).series;
    const Outcome<PrincipalFit> fit =
        fit_principal_strains(s, x, XKind::temperature, Polynomial::linear, Weighting::propagated);
    ASSERT_TRUE(fit.value) << fit.error;
    for (int i = 0; i < 3; ++i) {
      // Here i is the cell axis, as kRates is ordered a, b, c, and the label is looked up anew in
      // each draw.
      const Rate r = fit.value->axis[label_along(s, i)].at_mean;
      const double e = *r.value - 1e6 * kRates[i];
      sum[i] += e;
      sum2[i] += e * e;
      su2[i] += r.su * r.su;
      within[i] += std::fabs(e) < 2 * r.su;
    }
    const Rate v = fit_volume(s, x, XKind::temperature, Polynomial::linear, Weighting::propagated)
                       .value->at_mean;
    volume_sum += *v.value;
    volume_sum2 += *v.value * *v.value;
    volume_su2 += v.su * v.su;
  }
  for (int i = 0; i < 3; ++i) {
    const double mean = sum[i] / draws, spread = std::sqrt(sum2[i] / draws - mean * mean);
    // About 95 of 100 normal errors lie within 2 s.u., so 90 leaves room for chance.
    EXPECT_GE(within[i], 90) << i;
    // The mean of 100 draws has an s.u. of spread/10, so the bias may reach a fifth of the spread.
    EXPECT_LT(std::fabs(mean), 2 * spread / std::sqrt(draws)) << i;
    EXPECT_NEAR(std::sqrt(su2[i] / draws) / spread, 1.0, 0.2) << i;
  }
  const double vm = volume_sum / draws, vs = std::sqrt(volume_sum2 / draws - vm * vm);
  // The first-order rate is 30 − 12 + 8 = 26 MK⁻¹, and the tolerance is 0.52.
  EXPECT_NEAR(vm, volume_rate, 0.02 * volume_rate);  // V is not linear in T to second order
  EXPECT_NEAR(std::sqrt(volume_su2 / draws) / vs, 1.0, 0.2);
}

// ε = ε₀ + λ (P − P_c)^ν drawn exactly: the fit recovers λ and ν; at P_c there is no
// compressibility; elsewhere K = −λ ν (P − P_c)^(ν−1) in TPa⁻¹.
TEST(EmpiricalPressureFit, RecoversTheFormAndHasNoValueAtTheCriticalPressure) {
  const double pc = 0.5, lambda[3] = {-8e-3, -3e-3, 1e-3}, nu[3] = {0.6, 0.8, 0.7};
  std::vector<double> p;
  std::vector<CellWithCovariance> cells;
  Matrix6 c{};
  for (int i = 0; i < 3; ++i) c[i][i] = 1e-10;
  for (int k = 0; k < 10; ++k) {
    // The first pressure is P_c itself. Its strain is then zero, which makes row 0 a fitting
    // reference with ε₀ = 0.
    p.push_back(pc + 0.75 * k);
    Matrix3 e{};
    for (int i = 0; i < 3; ++i) e[i][i] = lambda[i] * std::pow(0.75 * k, nu[i]);
    cells.push_back({test::cell_of_strain(kOrtho, e), c});
  }
  const StrainSeries s = *strain_series(cells, 0, StrainKind::lagrangian).series;
  for (const Weighting w : {Weighting::none, Weighting::propagated}) {
    const Outcome<PrincipalFit> fit = fit_empirical_pressure(s, p, pc, w);
    ASSERT_TRUE(fit.value) << fit.error;
    for (int i = 0; i < 3; ++i) {
      const CurveFit& axis = fit.value->axis[label_along(s, i)];
      // λ and ν are taken from the end of the list, so the check does not depend on whether an ε₀
      // stands before them.
      const std::size_t m = axis.fit.parameter.size();
      EXPECT_NEAR(axis.fit.parameter[m - 2], lambda[i], 1e-9);
      EXPECT_NEAR(axis.fit.parameter[m - 1], nu[i], 1e-7);
      // With ν below 1 the power (P − P_c)^(ν−1) has no finite value at P = P_c.
      EXPECT_FALSE(axis.at_row[0].value);
      const double t = p[4] - pc;
      // p[4] − pc is 3, so along a the value is 8 · 0.6 · 3^(−0.4), about 3.09 TPa⁻¹.
      EXPECT_NEAR(axis.at_row[4].value.value(), -1e3 * lambda[i] * nu[i] * std::pow(t, nu[i] - 1),
                  1e-6);
    }
  }
}

TEST(StrainFits, RefuseWhatTheyCannotFit) {
  const StrainSeries s = *strain_series(ortho_series(nullptr), 0, StrainKind::lagrangian).series;
  const std::vector<CellWithCovariance> all = ortho_series(nullptr);
  const std::vector<CellWithCovariance> two(all.begin(), all.begin() + 2);
  const StrainSeries short_series = *strain_series(two, 0, StrainKind::lagrangian).series;
  std::vector<double> x = temperatures(), below = x;
  // Index 5 is row 6 in the message, as rows are counted from 1 there.
  below[5] = -1.0;
  const struct {
    std::string error;
    const char* message;
  } cases[] = {
      {fit_principal_strains(short_series, {x.data(), 2}, XKind::temperature, Polynomial::quadratic,
                             Weighting::none)
           .error,
       "2 rows for 3 parameters: fewer rows than parameters"},
      {fit_empirical_pressure(short_series, {x.data(), 2}, 0.0, Weighting::none).error,
       "2 rows for 3 parameters"},
      {fit_empirical_pressure(s, below, 0.0, Weighting::none).error,
       "row 6: the pressure -1.000000 GPa is below the critical pressure 0.000000 GPa"},
      {fit_principal_strains(s, {x.data(), 3}, XKind::temperature, Polynomial::linear,
                             Weighting::none)
           .error,
       "x has not one value a row"},
      {fit_volume(s, std::vector<double>(x.size(), 300.0), XKind::temperature, Polynomial::linear,
                  Weighting::none)
           .error,
       "volume: the rows' x values do not determine the fit"},
  };
  // The messages are matched as parts, so a case need not spell out the whole error.
  for (const auto& c : cases) EXPECT_NE(c.error.find(c.message), std::string::npos) << c.error;
}

TEST(XKind, GuessedFromTheColumnName) {
  const struct {
    const char* name;
    std::optional<XKind> kind;
  } cases[] = {{"T", XKind::temperature},
               {"temperature", XKind::temperature},
               {"T (K)", XKind::temperature},
               {"Temperature [K]", XKind::temperature},
               {"P", XKind::pressure},
               {"pressure (GPa)", XKind::pressure},
               {"time", std::nullopt},
               {"Tc", std::nullopt},
               {"", std::nullopt}};
  // A unit in brackets does not hinder the guess, but a name that merely begins with T, such as
  // Tc, gives none.
  for (const auto& c : cases) EXPECT_EQ(guess_x_kind(c.name), c.kind) << c.name;
}

}  // namespace
}  // namespace latfit::strain
