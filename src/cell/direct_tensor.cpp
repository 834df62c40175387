#include "cell/direct_tensor.hpp"

#include "refine/invert.hpp"

namespace latfit {

namespace {

// dG/dx = -G (dg/dx) G, an off-diagonal g standing for both of its symmetric places.
// Rows q are the reciprocal elements, columns p the direct ones, both 11 22 33 12 13 23.
void fill_derivatives(Tencom& t) {
  const float G11 = t.par(1), G22 = t.par(2), G33 = t.par(3);
  const float G12 = t.par(4), G13 = t.par(5), G23 = t.par(6);

  t.deriv(1, 1) = -(G11 * G11);
  t.deriv(1, 2) = -(G12 * G12);
  t.deriv(1, 3) = -(G13 * G13);
  t.deriv(1, 4) = -(G11 * G12);
  t.deriv(1, 5) = -(G11 * G13);
  t.deriv(1, 6) = -(G12 * G13);

  t.deriv(2, 1) = -(G12 * G12);
  t.deriv(2, 2) = -(G22 * G22);
  t.deriv(2, 3) = -(G23 * G23);
  t.deriv(2, 4) = -(G12 * G22);
  t.deriv(2, 5) = -(G12 * G23);
  t.deriv(2, 6) = -(G22 * G23);

  t.deriv(3, 1) = -(G13 * G13);
  t.deriv(3, 2) = -(G23 * G23);
  t.deriv(3, 3) = -(G33 * G33);
  t.deriv(3, 4) = -(G13 * G23);
  t.deriv(3, 5) = -(G13 * G33);
  t.deriv(3, 6) = -(G23 * G33);

  t.deriv(4, 1) = -2.0f * G11 * G12;
  t.deriv(4, 2) = -2.0f * G12 * G22;
  t.deriv(4, 3) = -2.0f * G13 * G23;
  t.deriv(5, 1) = -2.0f * G11 * G13;
  t.deriv(5, 2) = -2.0f * G12 * G23;
  t.deriv(5, 3) = -2.0f * G13 * G33;
  t.deriv(6, 1) = -2.0f * G12 * G13;
  t.deriv(6, 2) = -2.0f * G22 * G23;
  t.deriv(6, 3) = -2.0f * G23 * G33;

  // The off-diagonal block is symmetric: each value is formed once.
  t.deriv(4, 4) = -(G11 * G22 + G12 * G12);
  t.deriv(5, 5) = -(G11 * G33 + G13 * G13);
  t.deriv(6, 6) = -(G22 * G33 + G23 * G23);
  t.deriv(4, 5) = t.deriv(5, 4) = -(G11 * G23 + G12 * G13);
  t.deriv(4, 6) = t.deriv(6, 4) = -(G12 * G23 + G13 * G22);
  t.deriv(5, 6) = t.deriv(6, 5) = -(G12 * G33 + G13 * G23);
}

}  // namespace

bool direct_tensor(std::array<float, 18>& gmat, Tencom& tencom) {
  const auto w = [&](int i, int j) -> float& { return gmat[(i - 1) + 3 * (j - 1)]; };
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) w(i, 3 + j) = i == j ? 1.0f : 0.0f;
  if (!invert(gmat, 3, {})) return false;

  // The upper triangle of the inverse, which single precision leaves slightly unsymmetric.
  tencom.par(1) = w(1, 4);
  tencom.par(2) = w(2, 5);
  tencom.par(3) = w(3, 6);
  tencom.par(4) = w(1, 5);
  tencom.par(5) = w(1, 6);
  tencom.par(6) = w(2, 6);

  fill_derivatives(tencom);

  // V = DERIV' V* DERIV, each element one running single-precision sum, k outer, l inner,
  // all from V* before any replaces it.
  std::array<float, 6 * 6> v{};
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) {
      float sum = 0.0f;
      for (int k = 1; k <= 6; ++k)
        for (int l = 1; l <= 6; ++l)
          sum += tencom.deriv(l, j) * tencom.deriv(k, i) * tencom.anorm(k, l);
      v[(i - 1) + 6 * (j - 1)] = sum;
    }
  for (int i = 1; i <= 6; ++i)
    for (int j = i; j <= 6; ++j) {
      tencom.anorm(i, j) = v[(i - 1) + 6 * (j - 1)];
      tencom.anorm(j, i) = v[(i - 1) + 6 * (j - 1)];
    }
  return true;
}

}  // namespace latfit
