// Weighted least squares on the reciprocal metric tensor and the correction parameter.
#pragma once

#include <array>
#include <cstdint>

#include "cell/tencom.hpp"
#include "driver/channels.hpp"
#include "input/problem.hpp"
#include "refine/crystal_systems.hpp"

namespace latfit {

struct Refinement {
  std::array<float, MAXREF> QOBS{};  // observed Q at the final zero, 1/Angstrom**2
  std::array<float, MAXREF> WGT{};   // 1 / variance of Q
  std::array<float, 6> RCORR{};      // correlations of x7 with x1..x6
  std::int32_t NFREE = 0;

  float qobs(int i) const { return QOBS[i - 1]; }
  float wgt(int i) const { return WGT[i - 1]; }
};

// Leaves PAR(1..7) and Inv in tencom, ZERO2T updated when ICORR > 0. Too few observations
// and a singular normal matrix take the abort path.
void refine(Control& control, const Constraints& constraints, const Reflections& reflections,
            Channels& channels, Tencom& tencom, Refinement& result);

}  // namespace latfit
