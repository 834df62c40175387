/*
 * Looks up, by a card's ISYM, the constant row that ties reciprocal tensor elements to others or
 * fixes them at zero. No governing element in a row is itself dependent, so one pass over the
 * constraints settles the tied elements.
 */
#include "lattice/crystal_system.hpp"

namespace latfit::lattice {

namespace {

constexpr std::int32_t g11 = 0, g22 = 1, g33 = 2, g12 = 3, g13 = 4, g23 = 5;
constexpr std::int32_t fixed = kFixedAtZero;

// clang-format off
constexpr std::array<CrystalSystem, 9> kSystems = {{
    {1, "TRICLINIC   ", "triclinic", {}, 0},
    {2, "MONOCLINIC-C", "monoclinic-c", {{{g13, fixed, 0.0f}, {g23, fixed, 0.0f}}}, 2},
    {3, "MONOCLINIC-B", "monoclinic-b", {{{g12, fixed, 0.0f}, {g23, fixed, 0.0f}}}, 2},
    {4, "MONOCLINIC-A", "monoclinic-a", {{{g12, fixed, 0.0f}, {g13, fixed, 0.0f}}}, 2},
    {5, "ORTHORHOMBIC", "orthorhombic",
     {{{g12, fixed, 0.0f}, {g13, fixed, 0.0f}, {g23, fixed, 0.0f}}}, 3},
    {6, "TETRAGONAL  ", "tetragonal",
     {{{g22, g11, 1.0f}, {g12, fixed, 0.0f}, {g13, fixed, 0.0f}, {g23, fixed, 0.0f}}}, 4},
    {7, "HEXAGONAL   ", "hexagonal",
     {{{g22, g11, 1.0f}, {g12, g11, 0.5f}, {g13, fixed, 0.0f}, {g23, fixed, 0.0f}}}, 4},
    {8, "RHOMBOHEDRAL", "rhombohedral",
     {{{g22, g11, 1.0f}, {g33, g11, 1.0f}, {g13, g12, 1.0f}, {g23, g12, 1.0f}}}, 4},
    {9, "CUBIC       ", "cubic",
     {{{g22, g11, 1.0f}, {g33, g11, 1.0f}, {g12, fixed, 0.0f}, {g13, fixed, 0.0f},
       {g23, fixed, 0.0f}}}, 5},
}};
// clang-format on

}  // namespace

bool CrystalSystem::is_dependent(std::int32_t element) const {
  // constraints() stops at constraint_count. The storage behind it is zero-filled, and reading
  // that too would make element 0, g11, look dependent on itself.
  for (const Constraint& c : constraints())
    if (c.dependent == element) return true;
  return false;
}

const CrystalSystem* crystal_system(std::int32_t ISYM) {
  // The row is found by position, so the table must stay in ISYM order: 7 gives kSystems[6],
  // hexagonal.
  if (ISYM < 1 || ISYM > 9) return nullptr;
  return &kSystems[static_cast<std::size_t>(ISYM - 1)];
}

}  // namespace latfit::lattice
