/*
 * Widens the tensor and indices to double before summing q, so the products are not rounded to
 * single precision. The factor 2 counts each off-diagonal element for both its symmetric places.
 */
#include "lattice/d_spacing.hpp"

#include <cmath>  // for sqrt
#include <cstddef>

namespace latfit::lattice {

double d_spacing(const std::array<float, 6>& reciprocal_tensor, const std::array<float, 3>& hkl) {
  std::array<double, 6> g{};
  for (std::size_t k = 0; k < 6; ++k) g[k] = static_cast<double>(reciprocal_tensor[k]);
  const auto h = static_cast<double>(hkl[0]), k = static_cast<double>(hkl[1]),
             l = static_cast<double>(hkl[2]);
  const double q = h * h * g[0] + k * k * g[1] + l * l * g[2] +
                   2.0 * (h * k * g[3] + h * l * g[4] + k * l * g[5]);
  return 1.0 / std::sqrt(q);
}

}  // namespace latfit::lattice
