// The orthogonal frame every strain, principal axis and direction is given in:
//   x ∥ a,  y in the ab plane (y ⊥ a, b·y > 0),  z ∥ a × b (that is, ∥ c*),
// right-handed, in Å. The orthogonalisation matrix M has a, b, c as its columns:
//       | a   b cos γ   c cos β                       |
//   M = | 0   b sin γ   c (cos α − cos β cos γ)/sin γ |
//       | 0   0         V/(a b sin γ)                 |
// so that a fractional vector t has the Cartesian components M t, and Mᵀ M is the metric
// tensor G. M is the unique upper-triangular factor of G with a positive diagonal.
#pragma once

#include <array>

#include "strain/cell.hpp"
#include "strain/dual.hpp"

namespace latfit::strain {

template <typename T>
using Matrix3Of = std::array<std::array<T, 3>, 3>;

inline constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// The six parameters in the order a b c α β γ, angles in degrees.
template <typename T>
Matrix3Of<T> orthogonalisation(const std::array<T, 6>& p) {
  using std::cos, std::sin, std::sqrt;
  const T ca = cos(p[3] * kRadiansPerDegree), cb = cos(p[4] * kRadiansPerDegree);
  const T cg = cos(p[5] * kRadiansPerDegree), sg = sin(p[5] * kRadiansPerDegree);
  const T root = sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
  Matrix3Of<T> m{};
  for (auto& row : m)
    for (auto& e : row) e = T(0.0);
  m[0][0] = p[0];
  m[0][1] = p[1] * cg;
  m[1][1] = p[1] * sg;
  m[0][2] = p[2] * cb;
  m[1][2] = p[2] * (ca - cb * cg) / sg;
  m[2][2] = p[2] * root / sg;
  return m;
}

template <typename T>
Matrix3Of<T> multiply(const Matrix3Of<T>& x, const Matrix3Of<T>& y) {
  Matrix3Of<T> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      T s(0.0);
      for (int k = 0; k < 3; ++k) s = s + x[i][k] * y[k][j];
      r[i][j] = s;
    }
  return r;
}

template <typename T>
Matrix3Of<T> transpose(const Matrix3Of<T>& x) {
  Matrix3Of<T> r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = x[j][i];
  return r;
}

// By the adjugate; the caller makes sure the matrix is regular.
template <typename T>
Matrix3Of<T> inverse(const Matrix3Of<T>& m) {
  Matrix3Of<T> r{};
  r[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const T det = m[0][0] * r[0][0] + m[0][1] * r[1][0] + m[0][2] * r[2][0];
  for (auto& row : r)
    for (auto& e : row) e = e / det;
  return r;
}

}  // namespace latfit::strain
