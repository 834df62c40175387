// The F-test of a nested fit against a larger one (the 3rd against the 2nd order
// Birch–Murnaghan): F = [(χ²₁ − χ²₂)/(ν₁ − ν₂)] / (χ²₂/ν₂), and the probability of an F at
// least as large by chance, 1 − I_{d₁F/(d₁F + d₂)}(d₁/2, d₂/2), with the regularized incomplete
// beta function I (numeric/distributions.hpp).
#pragma once

namespace latfit::eos {

struct FTest {
  double f = 0.0;
  int d1 = 0, d2 = 0;
  double p_value = 1.0;  // of an F this large if the smaller model is right
};

// The caller passes the chi-squares and degrees of freedom of both fits, the
// larger model second, with ν₂ > 0 and ν₁ > ν₂.
FTest nested_f_test(double chi_square_smaller, int dof_smaller, double chi_square_larger,
                    int dof_larger);

}  // namespace latfit::eos
