// The d-spacing of a reflection in the refined cell, in double: 1/√(hᵀ g* h). Apart from the
// run's d-calc, which for a Q correction holds the correction's term.
#pragma once

#include <array>

namespace latfit::lattice {

// g* = g11 g22 g33 g12 g13 g23 (Å⁻²), the indices as read.
double d_spacing(const std::array<float, 6>& reciprocal_tensor, const std::array<float, 3>& hkl);

}  // namespace latfit::lattice
