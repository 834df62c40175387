// Angle constants and the sine as the whole run holds them.
#pragma once

#include "numeric/sine.hpp"  // for sin_rounded

namespace latfit::numeric {

inline constexpr float kPiOver360 = 0.008726647f;  // 2-theta in degrees to theta in radians
inline constexpr float kPiOver180 = 0.017453294f;  // degrees to radians
inline constexpr float kDegreesPerRadian = 57.29578f;

}  // namespace latfit::numeric
