#include "eos/f_test.hpp"

#include "numeric/distributions.hpp"

namespace latfit::eos {

FTest nested_f_test(double chi_square_smaller, int dof_smaller, double chi_square_larger,
                    int dof_larger) {
  FTest t;
  t.d1 = dof_smaller - dof_larger;
  t.d2 = dof_larger;
  t.f = ((chi_square_smaller - chi_square_larger) / t.d1) / (chi_square_larger / t.d2);
  // 1 − I_z(d₁/2, d₂/2) = I_{1−z}(d₂/2, d₁/2), without the cancellation for a large F.
  const double z = t.d2 / (t.d2 + t.d1 * t.f);
  t.p_value = t.f > 0.0 ? numeric::regularized_incomplete_beta(t.d2 / 2.0, t.d1 / 2.0, z) : 1.0;
  return t;
}

}  // namespace latfit::eos
