// Whether a space group fits the card deck's crystal-system code (ISYM 1..9) and a cell.
//
// The code names a lattice metric: 1 triclinic; 2, 3, 4 monoclinic with unique axis c, b, a;
// 5 orthorhombic; 6 tetragonal; 7 hexagonal axes, for the hexagonal groups and the trigonal
// ones (P3…, and R on hexagonal axes, R-3c:H); 8 rhombohedral axes (R-3c:R); 9 cubic.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "symmetry/space_group.hpp"

namespace latfit::symmetry {

// The one code whose metric the setting has.
int card_system(const HallEntry& entry);

// Empty when the group fits the code; else why not, with the settings of the group's type
// that would fit it ("P 1 1 2_1/b" for code 2 and P 2_1/c) when there are some.
std::optional<std::string> card_system_mismatch(const SpaceGroup& group, int isym);

// Empty when the reciprocal tensor (g11 g22 g33 g12 g13 g23, Q = hᵀ g h with the off-diagonal
// elements counted twice) has the group's metric: each element the metric ties to another is
// within relative_tolerance (of the largest diagonal element) of what the tie gives.
std::optional<std::string> cell_metric_mismatch(const SpaceGroup& group,
                                                const std::array<double, 6>& reciprocal_tensor,
                                                double relative_tolerance = 1e-6);

}  // namespace latfit::symmetry
