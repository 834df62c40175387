/*
 * Maps a stop code to a fixed phrase; the switch has no default, so a value outside the
 * enumerators reaches the return after it.
 */
#include "lattice/stop.hpp"

namespace latfit::lattice {

std::string_view describe(Stop stop) {
  switch (stop) {
    case Stop::none:
      return "normal end";
    case Stop::invalid_crystal_system:
      return "invalid crystal-system code";
    case Stop::too_few_observations:
      return "too few reflections";
    case Stop::singular_normal_matrix:
      return "singular least-squares matrix";
    case Stop::singular_reciprocal_tensor:
      return "singular reciprocal tensor";
  }
  return "unknown stop";
}

}  // namespace latfit::lattice
