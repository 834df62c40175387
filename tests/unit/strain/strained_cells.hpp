// Cells of a prescribed Lagrangian strain: G = M₀ᵀ (I + 2E) M₀ read back as a b c α β γ.
#pragma once

#include <cmath>

#include "strain/cell.hpp"
#include "strain/frame.hpp"

namespace latfit::strain::test {

inline Cell cell_of_strain(const Cell& reference, const Matrix3& e) {
  const Matrix3 m = orthogonalisation(reference.parameters());
  Matrix3 g{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l)
          g[i][j] += m[k][i] * ((k == l ? 1.0 : 0.0) + 2.0 * e[k][l]) * m[l][j];
  const double a = std::sqrt(g[0][0]), b = std::sqrt(g[1][1]), c = std::sqrt(g[2][2]);
  const double deg = 1.0 / kRadiansPerDegree;
  return {a,
          b,
          c,
          std::acos(g[1][2] / (b * c)) * deg,
          std::acos(g[0][2] / (a * c)) * deg,
          std::acos(g[0][1] / (a * b)) * deg};
}

// A strain of principal values λ along x, y, z turned by θ about y (in the xz plane).
inline Matrix3 turned_strain(double l1, double l2, double l3, double theta) {
  const double c = std::cos(theta), s = std::sin(theta);
  // R diag(l1, l2, l3) Rᵀ with R's columns (c, 0, s), (0, 1, 0), (−s, 0, c).
  return {{{c * c * l1 + s * s * l3, 0, c * s * (l1 - l3)},
           {0, l2, 0},
           {c * s * (l1 - l3), 0, s * s * l1 + c * c * l3}}};
}

}  // namespace latfit::strain::test
