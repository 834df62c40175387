// A Miller index held as a real, as the tables print it.
#pragma once

#include <cmath>  // for isnan
#include <cstdint>
#include <limits>

namespace latfit {

// Truncated toward zero. The index is only printed, so an undefined one prints as 0 and one
// beyond the 32-bit range takes the largest integer of its sign, whose field then fills with
// asterisks; a plain conversion of such a value would be undefined behaviour.
inline std::int32_t printed_index(float x) {
  constexpr float kTwoTo31 = 2147483648.0f;
  if (std::isnan(x)) return 0;
  if (x >= kTwoTo31) return std::numeric_limits<std::int32_t>::max();
  if (x < -kTwoTo31) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

}  // namespace latfit
