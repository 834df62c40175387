/*
 * Both F functions map their argument into 0..1 and call regularized_incomplete_beta, which scales
 * the result of beta_fraction by a factor built from log_gamma. The normal distribution needs only
 * std::erfc.
 */
#include "numeric/distributions.hpp"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace latfit::numeric {

double log_gamma(double x) {
  // The recursion goes one level deep, since 1 - x is then above 0.5: 0.25 calls for 0.75.
  if (x < 0.5)  // reflection: Γ(x) Γ(1 − x) = π / sin(πx)
    return std::log(std::numbers::pi / std::sin(std::numbers::pi * x)) - log_gamma(1.0 - x);
  constexpr std::array<double, 9> c = {
      0.99999999999980993,  676.5203681218851,     -1259.1392167224028,
      771.32342877765313,   -176.61502916214059,   12.507343278686905,
      -0.13857109526572012, 9.9843695780195716e-6, 1.5056327351493116e-7};
  const double z = x - 1.0;
  double sum = c[0];
  for (std::size_t i = 1; i < c.size(); ++i) sum += c[i] / (z + static_cast<double>(i));
  const double t = z + 7.5;
  return 0.5 * std::log(2.0 * std::numbers::pi) + (z + 0.5) * std::log(t) - t + std::log(sum);
}

namespace {

// The continued fraction of I_x(a, b) (Numerical Recipes, 6.4), by modified Lentz.
double beta_fraction(double x, double a, double b) {
  constexpr double tiny = 1e-300;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  double c = 1.0;
  double d = 1.0 - (a + b) * x / (a + 1.0);
  // A vanishing denominator is replaced by a tiny number so that the reciprocal stays finite.
  if (std::fabs(d) < tiny) d = tiny;
  d = 1.0 / d;
  double h = d;
  for (int m = 1; m <= 10000; ++m) {
    const double dm = m;
    // Each pass applies two terms of the fraction, this one and the odd one below; convergence is
    // judged on the odd one's factor.
    const double even = dm * (b - dm) * x / ((a + 2 * dm - 1) * (a + 2 * dm));
    d = 1.0 + even * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1.0 + even / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    h *= d * c;
    const double odd = -(a + dm) * (a + b + dm) * x / ((a + 2 * dm) * (a + 2 * dm + 1));
    d = 1.0 + odd * d;
    if (std::fabs(d) < tiny) d = tiny;
    c = 1.0 + odd / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1.0 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1.0) < eps) break;
  }
  return h;
}

}  // namespace

double regularized_incomplete_beta(double a, double b, double x) {
  if (std::isnan(x) || std::isnan(a) || std::isnan(b) || !(a > 0.0) || !(b > 0.0))
    return std::numeric_limits<double>::quiet_NaN();
  if (x <= 0.0) return 0.0;
  if (x >= 1.0) return 1.0;
  // Summed as logarithms because the gamma values themselves overflow a double for arguments above
  // about 171.
  const double log_front =
      a * std::log(x) + b * std::log1p(-x) + log_gamma(a + b) - log_gamma(a) - log_gamma(b);
  const double front = std::exp(log_front);
  // Past this point the identity I_x(a, b) = 1 - I_{1-x}(b, a) is used. With a = 2 and b = 3 the
  // switch is at 3/7, so x = 0.5 takes the second form.
  if (x < (a + 1.0) / (a + b + 2.0)) return front * beta_fraction(x, a, b) / a;
  return 1.0 - front * beta_fraction(1.0 - x, b, a) / b;
}

double f_upper_tail(double f, double d1, double d2) {
  if (std::isnan(f)) return f;
  if (f <= 0.0) return 1.0;
  if (std::isinf(f)) return 0.0;
  // P(F > f) = I_{d2/(d2 + d1 f)}(d2/2, d1/2).
  return regularized_incomplete_beta(0.5 * d2, 0.5 * d1, d2 / (d2 + d1 * f));
}

double f_distribution_cdf(double f, double d1, double d2) {
  if (!(f > 0.0)) return 0.0;
  // With d1 = d2 = 2 and f = 3 this x is 6/8, and the result is 0.75; f_upper_tail passes 2/8 and
  // gets 0.25.
  return regularized_incomplete_beta(d1 / 2.0, d2 / 2.0, d1 * f / (d1 * f + d2));
}

double normal_cdf(double z) {
  // erfc keeps the digits of the far lower tail, which 1 + erf would cancel away.
  return 0.5 * std::erfc(-z / std::numbers::sqrt2);
}

}  // namespace latfit::numeric
