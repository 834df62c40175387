// Square root, arcsine and arc cosine as the run uses them: a bad argument writes an error
// report to the screen channel and the computation goes on with a stated result.
// `what` and `number` say where the value came from ("sin theta-calc", reflection 5);
// a number of 0 is not shown. No report is built unless the argument is bad.
#pragma once

#include <cmath>  // for sin
#include <string_view>

#include "records/channel.hpp"

namespace latfit {

// Angle conversions as the whole run holds them.
inline constexpr float kPiOver360 = 0.008726647f;  // 2-theta in degrees to theta in radians
inline constexpr float kPiOver180 = 0.017453294f;  // degrees to radians

// The sine evaluated in double and rounded once to float.
inline float sin_rounded(float x) {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

// sqrt(0) = 0; negative or NaN: report, NaN; +infinity: report, +infinity.
float checked_sqrt(float x, records::Channel& screen, std::string_view what, int number = 0);
// Beyond +-1: report, +-pi/2 by the sign of x; NaN: report, NaN.
float checked_asin(float x, records::Channel& screen, std::string_view what, int number = 0);
// Above 1: report, 0; below -1: report, pi; NaN: report, NaN.
float checked_acos(float x, records::Channel& screen, std::string_view what, int number = 0);

}  // namespace latfit
