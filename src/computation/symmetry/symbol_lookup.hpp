// A space group from what a user types: a Hermann–Mauguin symbol in any setting or a number,
// either with an optional ":setting".
//
//   Fm-3m, F m -3 m, F 4/m -3 2/m       short or full symbols; spaces and the screw axes'
//   P42/mnm, P 42/m n m, P4_2/mnm       underscores (or the older P4(2)/mnm) are optional
//   Fm3m, Ia3d                          the cubic symbols without the bar, as before 1983
//   P 1 21/n 1, P21/n, P 1 1 21/b        monoclinic settings by their full or short symbol
//   Pbnm, P b n m                       orthorhombic settings by their own symbol
//   R-3c:H, R-3c:R, Fd-3m:1, 14:b2      a setting as spglib names it (its `choice`)
//   225, 227:1, 166:R                   the number of the type
//
// Without a setting a symbol means the setting it names, and a symbol shared by several
// settings (the type's short symbol, or a number) means the standard one: unique axis b and
// cell choice 1 for monoclinic groups, hexagonal axes (obverse) for R groups, and origin
// choice 2 (the inversion centre at the origin), as the structure databases use it, for the
// groups that have two origins. The setting is matched without regard to case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "symmetry/space_group.hpp"

namespace latfit::symmetry {

struct SymbolLookup {
  std::optional<SpaceGroup> group;
  std::string error;  // when there is no group: what is wrong, with close symbols if any
};

SymbolLookup find_space_group(std::string_view symbol);

// "P 1 2_1/n 1" → "P121/n1" (and "P2(1)/c" → "P21/c"): what two spellings of one symbol
// have in common.
std::string normalised_symbol(std::string_view symbol);

}  // namespace latfit::symmetry
