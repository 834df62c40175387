// The sine of float arguments evaluated in double and rounded once to float, the value of
// static_cast<float>(std::sin(double(x))), which the refinement's observations depend on.
#pragma once

#include <cmath>  // for sin
#include <span>

namespace latfit::numeric {

inline float sin_rounded(float x) {
  return static_cast<float>(std::sin(static_cast<double>(x)));
}

// sin_rounded of each x into y (of the same size), bit for bit; on x86-64 several at a time:
// the refinement takes two sines of each reflection in every cycle, and one at a time they
// are a quarter of its time.
void sin_rounded(std::span<const float> x, std::span<float> y);

#if defined(__x86_64__)
namespace sine_detail {
// The two ways sin_rounded takes on x86-64, named for the test that holds each to the scalar.
void sin_rounded_two_lanes(std::span<const float> x, std::span<float> y);
void sin_rounded_four_lanes(std::span<const float> x, std::span<float> y);  // AVX2 only
bool has_four_lanes();
}  // namespace sine_detail
#endif

}  // namespace latfit::numeric
