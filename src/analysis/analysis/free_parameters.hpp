// Which reciprocal tensor elements a crystal system leaves free, how the tied ones follow,
// and which direct-cell parameters are then free. Elements 0..5 are g11 g22 g33 g12 g13 g23.
#pragma once

#include <array>
#include <vector>

#include "analysis/cell_parameter.hpp"

namespace latfit::analysis {

// A tied element: g[dependent] = factor * g[governing], or 0 without a governing element.
struct Tie {
  int dependent = 0;
  int governing = -1;  // -1: the element is fixed at zero
  double factor = 0.0;
};

struct FreeParameters {
  std::vector<int> elements;  // free tensor elements, ascending
  std::vector<Tie> ties;
};

// ISYM 1..9 as on the control card (1 triclinic, 2-4 monoclinic with unique axis c, b, a,
// 5 orthorhombic, 6 tetragonal, 7 hexagonal, 8 rhombohedral, 9 cubic); empty for others.
FreeParameters free_parameters(int isym);

// The design row (h², k², l², 2hk, 2hl, 2kl) folded onto the free elements: a tied column
// is added, times its factor, to its governing one (tetragonal: h²+k², l²).
std::vector<double> folded_row(const FreeParameters& free, const std::array<double, 3>& hkl);

// The full tensor from values of the free elements, in the order of `free.elements`.
std::array<double, 6> unfolded_tensor(const FreeParameters& free, const std::vector<double>& x);

// The direct-cell parameters the system leaves free, then the volume: triclinic all six,
// monoclinic-C a b c γ, -B a b c β, -A a b c α, orthorhombic a b c, tetragonal and
// hexagonal a c, rhombohedral a α, cubic a.
std::vector<CellParameter> free_cell_parameters(int isym);

}  // namespace latfit::analysis
