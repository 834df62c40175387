// The direct cell of a reciprocal metric tensor, in double precision.
#pragma once

#include <array>

namespace latfit::analysis {

struct DirectLattice {
  double a = 0, b = 0, c = 0;             // Angstrom
  double alpha = 0, beta = 0, gamma = 0;  // degrees
  double volume = 0;                      // Angstrom³
};

// g11 g22 g33 g12 g13 g23 in 1/Angstrom². The direct tensor is its inverse; a tensor that is
// not positive definite (or not finite) gives NaN throughout.
DirectLattice direct_lattice(const std::array<double, 6>& reciprocal_tensor);

// The direct tensor G11 G22 G33 G12 G13 G23, or NaN throughout as above.
std::array<double, 6> direct_tensor(const std::array<double, 6>& reciprocal_tensor);

}  // namespace latfit::analysis
