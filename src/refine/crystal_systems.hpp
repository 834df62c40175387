// The nine crystal systems: which reciprocal tensor elements are refined freely and which
// follow from others. Elements: 1 g11, 2 g22, 3 g33, 4 g12, 5 g13, 6 g23.
#pragma once

#include <array>
#include <cstdint>

#include "format/format.hpp"

namespace latfit {

// One system's five constraint entries: element IDEP(k) = CFAC(k) * element IGOV(k);
// IGOV(k) = 0 fixes it at zero, IDEP(k) = 0 marks an empty entry. Used entries come first.
struct Constraints {
  std::array<std::int32_t, 5> IDEP{};
  std::array<std::int32_t, 5> IGOV{};
  std::array<float, 5> CFAC{};
};

extern const std::array<std::int32_t, 45> IDEPT;
extern const std::array<std::int32_t, 45> IGOVT;
extern const std::array<float, 45> CFACT;
// Nine 12-character names as 27 four-character words, three per system.
extern const std::array<format::Word, 27> SYMNAM;

// The constraint list of an accepted ISYM (1..9).
Constraints select_constraints(std::int32_t isym);

}  // namespace latfit
