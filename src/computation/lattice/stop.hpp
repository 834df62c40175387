// Why a run stopped before its normal end.
#pragma once

#include <cstdint>
#include <string_view>

namespace latfit::lattice {

enum class Stop : std::uint8_t {
  none,
  invalid_crystal_system,      // ISYM outside 1..9; the reading ends at the control card
  too_few_observations,        // fewer reflections than free parameters
  singular_normal_matrix,      // a zero pivot in the least-squares matrix
  singular_reciprocal_tensor,  // a zero pivot inverting the refined tensor
};

// "singular least-squares matrix", for summaries.
std::string_view describe(Stop stop);

}  // namespace latfit::lattice
