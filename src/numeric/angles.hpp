// Angle constants and the sine as the whole run holds them.
#pragma once

#include <cmath>  // for sin

namespace latfit {

inline constexpr float kPiOver360 = 0.008726647f;  // 2-theta in degrees to theta in radians
inline constexpr float kPiOver180 = 0.017453294f;  // degrees to radians
inline constexpr float kDegreesPerRadian = 57.29578f;

// The sine evaluated in double and rounded once to float.
inline float sin_rounded(float x) {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

}  // namespace latfit
