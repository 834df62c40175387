// The direct metric tensor G = g^-1 and its variance-covariance matrix, propagated from
// those of the reciprocal tensor with the first derivatives of the inverse.
#pragma once

#include <array>
#include <optional>

#include "numeric/matrix.hpp"

namespace latfit::lattice {

struct DirectTensor {
  std::array<float, 6> tensor{};  // G11 G22 G33 G12 G13 G23, Angstrom**2
  numeric::Matrix6 covariance;
};

// Empty when g has an exactly zero pivot.
std::optional<DirectTensor> direct_tensor(const std::array<float, 6>& reciprocal_tensor,
                                          const numeric::Matrix6& reciprocal_covariance);

}  // namespace latfit::lattice
