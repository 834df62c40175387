// The fit statistics of the observation table, handed to the later steps.
#pragma once

#include <array>
#include <cstdint>

namespace latfit {

struct Fit {
  float SUMWR = 0.0f;  // s**2 after the table: weighted residual sum / NDF (undivided at NDF 0)
  std::int32_t NDF = 0;
  float ERRFIT = 0.0f;
  float SUMDTT = 0.0f;
  float SUMDQ = 0.0f;
  // 3 x 6, column by column: columns 1-3 the reciprocal tensor, 4-6 room for its inverse.
  std::array<float, 18> GMAT{};

  float& gmat(int i, int j) { return GMAT[(i - 1) + 3 * (j - 1)]; }
  float gmat(int i, int j) const { return GMAT[(i - 1) + 3 * (j - 1)]; }
};

}  // namespace latfit
