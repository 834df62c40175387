/*
 * Inverts a reciprocal metric tensor by cofactors and reads the edges, angles and volume of the
 * direct cell from the result. direct_tensor does the inversion and reports a bad tensor by
 * filling all six elements with NaN; direct_lattice relies on that and tests one element. A cubic
 * tensor with 0.04 on the diagonal has determinant 6.4e-5 and cofactors 0.0016, so G11 is 25, the
 * edge 5 and the volume 125.
 */
#include "analysis/direct_lattice.hpp"

#include <cmath>   // for sqrt, acos, isfinite
#include <limits>  // for quiet_NaN
#include <numbers>

namespace latfit::analysis {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

double degrees(double radians) {
  return radians * (180 / std::numbers::pi);
}

}  // namespace

std::array<double, 6> direct_tensor(const std::array<double, 6>& g) {
  const double g11 = g[0], g22 = g[1], g33 = g[2], g12 = g[3], g13 = g[4], g23 = g[5];
  // Cofactors of the symmetric matrix; positive definite iff the leading minors are positive.
  const double c11 = g22 * g33 - g23 * g23;
  const double c22 = g11 * g33 - g13 * g13;
  const double c33 = g11 * g22 - g12 * g12;
  const double c12 = g13 * g23 - g12 * g33;
  const double c13 = g12 * g23 - g13 * g22;
  const double c23 = g12 * g13 - g11 * g23;
  const double det = g11 * c11 + g12 * c12 + g13 * c13;
  // The comparisons are negated as a group so that a NaN element, which fails each of them, also
  // takes this branch.
  if (!(g11 > 0 && c33 > 0 && det > 0) || !std::isfinite(det))
    return {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  return {c11 / det, c22 / det, c33 / det, c12 / det, c13 / det, c23 / det};
}

DirectLattice direct_lattice(const std::array<double, 6>& reciprocal_tensor) {
  const std::array<double, 6> G = direct_tensor(reciprocal_tensor);
  DirectLattice cell;
  if (!std::isfinite(G[0])) {
    cell = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
    return cell;
  }
  cell.a = std::sqrt(G[0]);
  cell.b = std::sqrt(G[1]);
  cell.c = std::sqrt(G[2]);
  // Each angle comes from the off-diagonal element of its two edges: G23 = b·c·cos α. For gamma,
  // G12 = -a²/2 with a = b gives a cosine of -0.5 and 120 degrees.
  cell.alpha = degrees(std::acos(G[5] / (cell.b * cell.c)));
  cell.beta = degrees(std::acos(G[4] / (cell.a * cell.c)));
  cell.gamma = degrees(std::acos(G[3] / (cell.a * cell.b)));
  // V² = det G = 1 / det g*.
  const double det = G[0] * (G[1] * G[2] - G[5] * G[5]) - G[3] * (G[3] * G[2] - G[5] * G[4]) +
                     G[4] * (G[3] * G[5] - G[1] * G[4]);
  cell.volume = std::sqrt(det);
  return cell;
}

}  // namespace latfit::analysis
