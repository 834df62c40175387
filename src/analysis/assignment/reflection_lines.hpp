// The calculated lines of a powder pattern: every reflection a space group allows up to a
// limit in Q = 1/d², the symmetry-equivalent ones merged into one line.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "symmetry/space_group.hpp"

namespace latfit::assignment {

using symmetry::Miller;

struct Line {
  // The representative of the equivalent reflections ±hR: the one with the fewest negative
  // indices, and of those the largest (h, k, l) in lexicographic order: 1 1 0 of a hexagonal
  // cell rather than 2 -1 0, 0 1 2 of corundum rather than 1 -1 2, 2 1 0 of a cubic one.
  Miller hkl{};
  int multiplicity = 0;  // the number of reflections ±hR, Friedel pairs counted both
  double q = 0;          // 1/d², Å⁻²
};

// Q = hᵀ g h, g the reciprocal tensor g11 g22 g33 g12 g13 g23 with each off-diagonal element
// counted twice (2 g12 hk + ...), as the refinement's design row has it.
double q_of(const std::array<double, 6>& reciprocal_tensor, const Miller& hkl);

// Every line with Q ≤ q_max (1 + analysis' line tolerance, 1e-6) whose reflections the group
// allows, ordered by Q and then by representative in the order above. Lines of equal Q that are not
// equivalent (1 0 0 and 0 0 1 of a cubic-looking tetragonal cell) stay separate. Empty when
// the tensor is not positive definite, q_max is not finite, or the search box of
// |h| ≤ a √q_max, |k| ≤ b √q_max, |l| ≤ c √q_max would exceed 2·10⁷ index triples.
std::optional<std::vector<Line>> generate_lines(const symmetry::SpaceGroup& group,
                                                const std::array<double, 6>& reciprocal_tensor,
                                                double q_max);

}  // namespace latfit::assignment
