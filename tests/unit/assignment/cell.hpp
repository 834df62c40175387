// Test cells: the reciprocal tensor g11 g22 g33 g12 g13 g23 of a direct cell, and Bragg's 2θ.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "assignment/reflection_lines.hpp"

namespace latfit::assignment::testing {

inline std::array<double, 6> reciprocal_tensor(double a, double b, double c, double alpha,
                                               double beta, double gamma) {
  const double r = std::numbers::pi / 180;
  const double ca = std::cos(alpha * r), cb = std::cos(beta * r), cg = std::cos(gamma * r);
  const double m[3][3] = {{a * a, a * b * cg, a * c * cb},
                          {a * b * cg, b * b, b * c * ca},
                          {a * c * cb, b * c * ca, c * c}};
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  const double c22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  const double c01 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  const double c02 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  const double c12 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  const double det = m[0][0] * c00 + m[0][1] * (m[1][2] * m[2][0] - m[1][0] * m[2][2]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  return {c00 / det, c11 / det, c22 / det, c01 / det, c02 / det, c12 / det};
}

// 2θ in degrees of h k l at the wavelength, written out from Bragg's law.
inline double bragg_two_theta(const std::array<double, 6>& g, const Miller& hkl,
                              double wavelength) {
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  const double inverse_d_squared = g[0] * h * h + g[1] * k * k + g[2] * l * l + 2 * g[3] * h * k +
                                   2 * g[4] * h * l + 2 * g[5] * k * l;
  return 360 / std::numbers::pi * std::asin(wavelength * std::sqrt(inverse_d_squared) / 2);
}

inline constexpr double kKAlpha1 = 1.540598, kKAlpha2 = 1.544426;

}  // namespace latfit::assignment::testing
