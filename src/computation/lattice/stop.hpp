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

// Whether the refinement finished and its observation table was filled: a normal end, or a
// stop at the inversion of the refined tensor.
constexpr bool reached_table(Stop stop) {
  return stop == Stop::none || stop == Stop::singular_reciprocal_tensor;
}

// "singular least-squares matrix", for summaries.
std::string_view describe(Stop stop);

}  // namespace latfit::lattice
