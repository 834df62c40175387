#include "eos/f_test.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/distributions.hpp"

namespace latfit::eos {
namespace {

// Closed forms: Γ(n) = (n−1)!, Γ(½) = √π; I_x(1, 1) = x, I_x(a, 1) = x^a,
// I_x(1, b) = 1 − (1−x)^b, and I_x(a, b) = 1 − I_{1−x}(b, a). scipy's values are checked by
// tests/tools/strain_reference.py.
TEST(IncompleteBeta, ClosedForms) {
  EXPECT_NEAR(numeric::log_gamma(1.0), 0.0, 1e-15);
  EXPECT_NEAR(numeric::log_gamma(5.0), std::log(24.0), 1e-14);
  EXPECT_NEAR(numeric::log_gamma(0.5), 0.5 * std::log(3.14159265358979323846), 1e-14);
  EXPECT_NEAR(numeric::log_gamma(171.5), std::lgamma(171.5), 1e-12 * std::lgamma(171.5));
  for (const double x : {0.0, 1e-6, 0.1, 0.5, 0.73, 0.999, 1.0}) {
    EXPECT_NEAR(numeric::regularized_incomplete_beta(1, 1, x), x, 1e-14);
    EXPECT_NEAR(numeric::regularized_incomplete_beta(3.5, 1, x), std::pow(x, 3.5), 1e-14);
    EXPECT_NEAR(numeric::regularized_incomplete_beta(1, 7, x), 1 - std::pow(1 - x, 7), 1e-14);
    EXPECT_NEAR(numeric::regularized_incomplete_beta(2.5, 40, x),
                1 - numeric::regularized_incomplete_beta(40, 2.5, 1 - x), 1e-14);
  }
}

// F(1, d) is the square of Student's t: P(F ≤ t²) = 1 − 2 P(T > t); for d = 1 (Cauchy)
// P(T > t) = ½ − atan(t)/π, and for d = 2, P(T > t) = ½ (1 − t/√(2 + t²)).
TEST(FDistribution, MatchesStudentsT) {
  constexpr double kPi = 3.14159265358979323846;
  for (const double t : {0.1, 1.0, 2.5, 10.0}) {
    EXPECT_NEAR(numeric::f_distribution_cdf(t * t, 1, 1), 2 * std::atan(t) / kPi, 1e-14);
    EXPECT_NEAR(numeric::f_distribution_cdf(t * t, 1, 2), t / std::sqrt(2 + t * t), 1e-14);
  }
  EXPECT_EQ(numeric::f_distribution_cdf(0.0, 3, 4), 0.0);
  const FTest f = nested_f_test(30.0, 15, 10.0, 14);
  EXPECT_DOUBLE_EQ(f.f, 28.0);
  EXPECT_NEAR(f.p_value, 1 - numeric::f_distribution_cdf(28.0, 1, 14), 1e-14);
}

}  // namespace
}  // namespace latfit::eos
