// The cell of a metric tensor: edges, cosines and angles with their e.s.d.s, and the
// variance-covariance and correlation matrices of edges and cosines. The same step serves
// the reciprocal cell (from g*) and the direct cell (from G).
#pragma once

#include <array>
#include <cstddef>

#include "numeric/checked.hpp"
#include "numeric/matrix.hpp"

namespace latfit::lattice {

// `cell` and `cell_sigma` run in computation order: the edges along axes 1, 2, 3; the cosines
// of the angles between axes (1,2), (1,3), (2,3); then those angles in degrees.
struct CellParameters {
  std::array<float, 6> tensor{};  // 11 22 33 12 13 23
  numeric::Matrix6 tensor_covariance;
  std::array<float, 6> tensor_sigma{};
  numeric::Matrix6 tensor_correlation;
  std::array<float, 9> cell{};
  std::array<float, 9> cell_sigma{};
  numeric::Matrix6 covariance;  // of cell[0..5]
  numeric::Matrix6 correlation;
  std::size_t notes_end = 0;  // the run's notes made up to the end of this step
};

CellParameters cell_parameters(const std::array<float, 6>& tensor,
                               const numeric::Matrix6& covariance, numeric::Notes& notes);

}  // namespace latfit::lattice
