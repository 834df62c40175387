// The distribution functions against scipy 1.10 (scipy.special.betainc, scipy.stats.f.sf,
// math.lgamma), including tails far below what 1 − CDF could give.
#include "numeric/distributions.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace latfit::numeric {
namespace {

// The tolerance is relative, so where 0 is expected, at x = 0, the result must be exactly 0. The
// cases list x first, but the function takes it last.
TEST(Distributions, IncompleteBetaMatchesScipy) {
  struct Case {
    double x, a, b, expected;
  };
  for (const Case& c :
       {Case{0.3, 0.5, 0.5, 0.3690101195655454}, Case{0.9, 2, 3, 0.9963},
        Case{1e-5, 0.5, 20, 0.015857272684664296}, Case{0.5, 50, 60, 0.8309072939016694},
        Case{0.999, 30, 0.5, 0.807237306159537}, Case{0.2, 1, 1, 0.2}, Case{0.0, 2, 3, 0.0},
        Case{1.0, 2, 3, 1.0}})
    EXPECT_NEAR(regularized_incomplete_beta(c.a, c.b, c.x), c.expected, 1e-13 * c.expected)
        << c.x << " " << c.a << " " << c.b;
  EXPECT_TRUE(std::isnan(regularized_incomplete_beta(0.0, 1.0, 0.5)));
}

// At F = 1e4 the tail is about 1.3e-45. Doubles just below 1 are some 1.1e-16 apart, so a
// subtraction from 1 would return 0 there and miss the relative tolerance.
TEST(Distributions, FUpperTailMatchesScipyIntoTheFarTail) {
  struct Case {
    double f, d1, d2, expected;
  };
  for (const Case& c :
       {Case{0.5, 1, 10, 0.49564750438311966}, Case{4.0, 1, 37, 0.05288127722073551},
        Case{150.0, 1, 38, 9.170717289546743e-15}, Case{1e4, 1, 36, 1.2789857999894068e-45},
        Case{2.5, 3, 7, 0.14350945627893927}})
    EXPECT_NEAR(f_upper_tail(c.f, c.d1, c.d2), c.expected, 1e-11 * c.expected) << c.f;
  EXPECT_EQ(f_upper_tail(0.0, 1, 10), 1.0);
  EXPECT_EQ(f_upper_tail(-2.0, 1, 10), 1.0);  // a refit that lowered χ² below the wider model's
}

// The tolerance is relative only above 1, since at x = 1 the expected 0 would otherwise leave no
// room for rounding. At 171.5 the gamma function itself, about e^709.14, is close to the largest
// double, e^709.78.
TEST(Distributions, LogGammaMatchesTheLibrary) {
  for (const auto& [x, expected] :
       {std::pair{0.1, 2.2527126517342055}, std::pair{0.5, 0.5723649429247004}, std::pair{1.0, 0.0},
        std::pair{3.7, 1.4280723266653883}, std::pair{30.0, 71.257038967168},
        std::pair{171.5, 709.1431630309282}})
    EXPECT_NEAR(log_gamma(x), expected, 1e-13 * std::max(1.0, std::fabs(expected))) << x;
}

}  // namespace
}  // namespace latfit::numeric
