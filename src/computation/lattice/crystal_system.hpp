// The nine crystal systems: which reciprocal tensor elements are refined freely and which
// follow from others. Elements, from 0: g11, g22, g33, g12, g13, g23.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace latfit::lattice {

// Element `dependent` = factor * element `governing`, or 0 when it has no governing element.
struct Constraint {
  std::int32_t dependent;
  std::int32_t governing;  // kFixedAtZero: none
  float factor;
};

inline constexpr std::int32_t kFixedAtZero = -1;

struct CrystalSystem {
  std::int32_t ISYM;
  std::string_view name;        // 12 characters, as the full report prints it
  std::string_view lower_name;  // "tetragonal", for summaries
  std::array<Constraint, 5> constraint_storage;
  std::int32_t constraint_count;

  // In the order the refinement applies them.
  std::span<const Constraint> constraints() const {
    return {constraint_storage.data(), static_cast<std::size_t>(constraint_count)};
  }
  bool is_dependent(std::int32_t element) const;
};

// The system of a card's ISYM, or null when the code is not 1..9.
const CrystalSystem* crystal_system(std::int32_t ISYM);

}  // namespace latfit::lattice
