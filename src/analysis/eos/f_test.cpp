#include "eos/f_test.hpp"

#include <cmath>

namespace latfit::eos {

double log_gamma(double x) {
  static constexpr double kCoefficient[9] = {
      0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
      771.32342877765313,   -176.61502916214059,   12.507343278686905,
      -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
  constexpr double kPi = 3.14159265358979323846;
  if (x < 0.5) return std::log(kPi / std::sin(kPi * x)) - log_gamma(1.0 - x);  // reflection
  x -= 1.0;
  double sum = kCoefficient[0];
  for (int i = 1; i < 9; ++i) sum += kCoefficient[i] / (x + i);
  const double t = x + 7.5;
  return 0.5 * std::log(2.0 * kPi) + (x + 0.5) * std::log(t) - t + std::log(sum);
}

namespace {

// The continued fraction of I_x(a, b)·B(a, b)·a / (x^a (1−x)^b), for x < (a+1)/(a+b+2).
double beta_fraction(double a, double b, double x) {
  constexpr double kTiny = 1e-300;
  double c = 1.0, d = 1.0 - (a + b) * x / (a + 1.0);
  if (std::fabs(d) < kTiny) d = kTiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m <= 10000; ++m) {
    const double m2 = 2.0 * m;
    double e = m * (b - m) * x / ((a + m2 - 1.0) * (a + m2));  // even step
    d = 1.0 + e * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + e / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    h *= d * c;
    e = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1.0));  // odd step
    d = 1.0 + e * d;
    if (std::fabs(d) < kTiny) d = kTiny;
    c = 1.0 + e / c;
    if (std::fabs(c) < kTiny) c = kTiny;
    d = 1.0 / d;
    const double delta = d * c;
    h *= delta;
    if (std::fabs(delta - 1.0) < 1e-16) break;
  }
  return h;
}

}  // namespace

double regularized_incomplete_beta(double a, double b, double x) {
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  const double log_front =
      log_gamma(a + b) - log_gamma(a) - log_gamma(b) + a * std::log(x) + b * std::log1p(-x);
  const double front = std::exp(log_front);
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_fraction(a, b, x) / a;
  return 1.0 - front * beta_fraction(b, a, 1.0 - x) / b;
}

double f_distribution_cdf(double f, double d1, double d2) {
  if (!(f > 0.0)) return 0.0;
  return regularized_incomplete_beta(d1 / 2.0, d2 / 2.0, d1 * f / (d1 * f + d2));
}

FTest nested_f_test(double chi_square_smaller, int dof_smaller, double chi_square_larger,
                    int dof_larger) {
  FTest t;
  t.d1 = dof_smaller - dof_larger;
  t.d2 = dof_larger;
  t.f = ((chi_square_smaller - chi_square_larger) / t.d1) / (chi_square_larger / t.d2);
  // 1 − I_z(d₁/2, d₂/2) = I_{1−z}(d₂/2, d₁/2), without the cancellation for a large F.
  const double z = t.d2 / (t.d2 + t.d1 * t.f);
  t.p_value = t.f > 0.0 ? regularized_incomplete_beta(t.d2 / 2.0, t.d1 / 2.0, z) : 1.0;
  return t;
}

}  // namespace latfit::eos
