// Metric tensors the cell steps are tried on: a cubic cell of edge 5 Angstrom as its
// reciprocal tensor, g11 = g22 = g33 = 0.04 A**-2, and a monoclinic direct cell.
#pragma once

#include <array>

#include "numeric/matrix.hpp"

namespace latfit::fixtures {

struct Metric {
  std::array<float, 6> tensor{};  // 11 22 33 12 13 23
  numeric::Matrix6 covariance;
};

// The reciprocal tensor elements without variances.
inline Metric cubic_reciprocal_elements() {
  return {{0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f}, {}};
}

// The three edges vary together, fully correlated: V(i,j) = 1e-8 for i, j < 3.
inline Metric cubic_reciprocal() {
  Metric m = cubic_reciprocal_elements();
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) m.covariance(i, j) = 1.0e-8f;
  return m;
}

// Independent variances: edges 5, 6, 7 and a cos(beta) of -0.1.
inline Metric monoclinic_direct() {
  Metric m{{25.0f, 36.0f, 49.0f, 0.0f, -3.5f, 0.0f}, {}};
  const float v[6] = {1.0e-4f, 2.0e-4f, 3.0e-4f, 0.0f, 4.0e-5f, 0.0f};
  for (std::size_t k = 0; k < 6; ++k) m.covariance(k, k) = v[k];
  return m;
}

}  // namespace latfit::fixtures
