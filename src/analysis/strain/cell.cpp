/*
 * Tells why six cell parameters close no lattice, and gives the volume with its gradient. Both
 * volume functions run one template, on plain doubles or on dual numbers, so value and derivatives
 * share one formula. Neither checks its input: run cell_fault first, since impossible angles can
 * put a negative number under the root.
 */
#include "strain/cell.hpp"

#include <cmath>

#include "strain/dual.hpp"
#include "strain/frame.hpp"

namespace latfit::strain {

namespace {

template <typename T>
T volume_of(const std::array<T, 6>& p) {
  using std::cos, std::sqrt;
  // Converting to radians inside the cosine makes the dual derivatives come out per degree.
  const T ca = cos(p[3] * kRadiansPerDegree), cb = cos(p[4] * kRadiansPerDegree);
  const T cg = cos(p[5] * kRadiansPerDegree);
  return p[0] * p[1] * p[2] * sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
}

}  // namespace

std::optional<std::string> cell_fault(const Cell& cell) {
  const Vector6 p = cell.parameters();
  // Tested first, as a NaN edge would pass the comparison below.
  for (const double v : p)
    if (!std::isfinite(v)) return "a cell parameter is not a finite number";
  if (p[0] <= 0.0 || p[1] <= 0.0 || p[2] <= 0.0) return "a cell edge is not positive";
  for (int i = 3; i < 6; ++i)
    if (p[i] <= 0.0 || p[i] >= 180.0) return "a cell angle is outside (0, 180) degrees";
  // Three angles of 120° give 1 − 0.75 − 0.25 = 0: flat, so refused.
  const double ca = std::cos(p[3] * kRadiansPerDegree), cb = std::cos(p[4] * kRadiansPerDegree);
  const double cg = std::cos(p[5] * kRadiansPerDegree);
  // The metric tensor's determinant over (abc)²; at the limit the cell is flat.
  if (!(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg > 1e-12))
    return "the cell's angles close no cell (its metric tensor is singular or not positive "
           "definite)";
  return std::nullopt;
}

double cell_volume(const Cell& cell) {
  return volume_of(cell.parameters());
}

Vector6 cell_volume_gradient(const Cell& cell) {
  const Vector6 p = cell.parameters();
  std::array<Dual<6>, 6> d;
  for (std::size_t i = 0; i < 6; ++i) d[i] = Dual<6>::variable(p[i], i);
  const Dual<6> v = volume_of(d);
  return v.derivative;
}

}  // namespace latfit::strain
