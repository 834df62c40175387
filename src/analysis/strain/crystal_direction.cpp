/*
 * Searches every index triple by brute force, turning each into a Cartesian vector and measuring
 * its angle to the axis. One pass keeps two candidates, the closest direction and the simplest
 * within the tolerance, and the choice between them comes last.
 */
#include "strain/crystal_direction.hpp"

#include <algorithm>  // for clamp
#include <cmath>
#include <cstdlib>  // for abs
#include <numeric>  // for gcd

#include "strain/frame.hpp"

namespace latfit::strain {

CrystalDirection nearest_direction(const Vector3& axis, const Cell& cell) {
  const Matrix3 m = orthogonalisation(cell.parameters());
  const double norm = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  CrystalDirection nearest{{1, 0, 0}, 180.0}, simplest{{0, 0, 0}, 180.0};
  // Zero means nothing within the tolerance yet, since a triple that passes the gcd test sums to
  // at least 1.
  int simplest_sum = 0;
  for (int u = -kLargestIndex; u <= kLargestIndex; ++u)
    for (int v = -kLargestIndex; v <= kLargestIndex; ++v)
      for (int w = -kLargestIndex; w <= kLargestIndex; ++w) {
        // gcd(0, n) is n, so [0 0 1] passes while [0 0 2] is dropped; [0 0 0], whose length is
        // zero, goes too.
        if (std::gcd(std::gcd(std::abs(u), std::abs(v)), std::abs(w)) != 1) continue;
        Vector3 r{};
        for (int i = 0; i < 3; ++i) r[i] = m[i][0] * u + m[i][1] * v + m[i][2] * w;
        const double length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
        const double cosine = (r[0] * axis[0] + r[1] * axis[1] + r[2] * axis[2]) / (length * norm);
        // Negated so that a NaN cosine is skipped as well.
        if (!(cosine > 0.0)) continue;
        // Rounding can lift the cosine just above 1, where acos gives NaN.
        const double angle = std::acos(std::clamp(cosine, -1.0, 1.0)) / kRadiansPerDegree;
        const CrystalDirection here{{u, v, w}, angle};
        if (angle < nearest.angle) nearest = here;
        const int sum = std::abs(u) + std::abs(v) + std::abs(w);
        if (angle <= kDirectionTolerance && (simplest_sum == 0 || sum < simplest_sum ||
                                             (sum == simplest_sum && angle < simplest.angle))) {
          simplest = here;
          simplest_sum = sum;
        }
      }
  return simplest_sum > 0 ? simplest : nearest;
}

}  // namespace latfit::strain
