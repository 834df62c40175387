/*
 * Holds the symmetry rules of the nine crystal systems as flat tables, five slots a system, and
 * copies out one system's slots on request. The three numeric tables are read at the same index,
 * so a change to one row must be matched in the others.
 */
#include "refine/crystal_systems.hpp"

#include <cstddef>

namespace latfit {

namespace {

// Shifting as unsigned keeps a high fourth byte from overflowing a signed int; the array bound
// admits only four-character literals.
constexpr format::Word word(const char (&text)[5]) {
  // Bytes in storage order, lowest first.
  return format::Word{static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) |
      static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 8 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 16 |
      static_cast<std::uint32_t>(static_cast<unsigned char>(text[3])) << 24)};
}

}  // namespace

// clang-format off
const std::array<std::int32_t, 45> IDEPT = {
    0, 0, 0, 0, 0,  // triclinic
    5, 6, 0, 0, 0,  // monoclinic-C
    4, 6, 0, 0, 0,  // monoclinic-B
    4, 5, 0, 0, 0,  // monoclinic-A
    4, 5, 6, 0, 0,  // orthorhombic
    2, 4, 5, 6, 0,  // tetragonal
    2, 4, 5, 6, 0,  // hexagonal
    2, 3, 5, 6, 0,  // rhombohedral
    2, 3, 4, 5, 6,  // cubic
};
// A governing element must not be a dependent of the same row: folding zeroes dependents, so
// whatever was added to one could be lost.
const std::array<std::int32_t, 45> IGOVT = {
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    0, 0, 0, 0, 0,
    1, 0, 0, 0, 0,
    1, 1, 0, 0, 0,
    1, 1, 4, 4, 0,
    1, 1, 0, 0, 0,
};
// Hexagonal reads g22 = 1.0 * g11 and g12 = 0.5 * g11; factors beside a zero IGOVT entry go
// unused.
const std::array<float, 45> CFACT = {
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
    1.0f, 0.5f, 0.0f, 0.0f, 0.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
    1.0f, 1.0f, 0.0f, 0.0f, 0.0f,
};
const std::array<format::Word, 27> SYMNAM = {
    word("TRIC"), word("LINI"), word("C   "),
    word("MONO"), word("CLIN"), word("IC-C"),
    word("MONO"), word("CLIN"), word("IC-B"),
    word("MONO"), word("CLIN"), word("IC-A"),
    word("ORTH"), word("ORHO"), word("MBIC"),
    word("TETR"), word("AGON"), word("AL  "),
    word("HEXA"), word("GONA"), word("L   "),
    word("RHOM"), word("BOHE"), word("DRAL"),
    word("CUBI"), word("C   "), word("    "),
};
// clang-format on

Constraints select_constraints(std::int32_t isym) {
  Constraints c;
  // ISYM 8 starts at 35, giving dependents 2, 3, 5, 6 governed by 1, 1, 4, 4.
  const std::size_t first = 5 * static_cast<std::size_t>(isym - 1);
  for (std::size_t k = 0; k < 5; ++k) {
    c.IDEP[k] = IDEPT[first + k];
    c.IGOV[k] = IGOVT[first + k];
    c.CFAC[k] = CFACT[first + k];
  }
  return c;
}

}  // namespace latfit
