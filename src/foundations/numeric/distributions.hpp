// The distribution functions the tests of a fit need (the F-tests of nested models, the
// residuals' trend test), in double.
#pragma once

namespace latfit::numeric {

// ln Γ(x) for x > 0 (Lanczos, g = 7, nine terms: relative error below 1e-14), without the
// shared sign state std::lgamma writes.
double log_gamma(double x);
// The regularized incomplete beta function I_x(a, b), a, b > 0, 0 ≤ x ≤ 1, by the continued
// fraction (modified Lentz), taken on the side of x where it converges fast. In scipy's order,
// betainc(a, b, x).
double regularized_incomplete_beta(double a, double b, double x);
// P(F ≤ f) for Snedecor's F with d1 and d2 degrees of freedom.
double f_distribution_cdf(double f, double d1, double d2);
// P(F > f) for Snedecor's F with d1 and d2 degrees of freedom, computed as the upper tail
// itself (no 1 − CDF cancellation).
double f_upper_tail(double f, double d1, double d2);
// P(Z ≤ z) for the standard normal.
double normal_cdf(double z);

}  // namespace latfit::numeric
