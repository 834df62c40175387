// Weighted least squares on the reciprocal metric tensor and the correction parameter,
// cycled while the 2-theta zero is refined.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "lattice/crystal_system.hpp"
#include "lattice/problem.hpp"
#include "lattice/stop.hpp"
#include "numeric/checked.hpp"
#include "numeric/matrix.hpp"

namespace latfit::lattice {

// One cycle of the zero's refinement.
struct ZeroCycle {
  float zero_step = 0.0f;               // the shift this cycle found, degrees
  float zero_shift = 0.0f;              // the zero after it
  std::array<float, 6> correlations{};  // of the correction with g11 .. g23
  std::size_t notes_end = 0;            // the notes made up to this cycle's end
};

struct Refinement {
  Stop stop = Stop::none;
  std::vector<ZeroCycle> cycles;
  // The parameters: g11 g22 g33 g12 g13 g23 (1/Angstrom**2) and the correction (for the
  // zero, pi/360 times its last step; 0 when none is refined).
  std::array<float, 6> reciprocal_tensor{};
  float correction = 0.0f;
  // Of the folded normal matrix, with the tied elements' rows and columns filled in.
  numeric::Matrix7 inverse;
  std::array<float, 6> correlations{};  // of the correction with the tensor, last solution
  std::int32_t free_parameters = 0;
  float zero_shift = 0.0f;  // the final 2-theta zero, degrees
  // At the final zero, by reflection.
  std::array<float, kReflectionCapacity> q_obs{};   // observed Q, 1/Angstrom**2
  std::array<float, kReflectionCapacity> weight{};  // 1 / variance of Q
};

// Too few observations and a singular normal matrix stop the refinement; the cycles done
// before stay in the result.
Refinement refine(const Problem& problem, const CrystalSystem& system, numeric::Notes& notes);
// The same into a refinement that is as default-constructed, for solve().
void refine_into(const Problem& problem, const CrystalSystem& system, numeric::Notes& notes,
                 Refinement& result);

}  // namespace latfit::lattice
