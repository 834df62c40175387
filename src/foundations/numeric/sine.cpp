#include "numeric/sine.hpp"

#include <cstdint>
#include <cstring>  // for memcpy

namespace latfit::numeric {

#if defined(__x86_64__)

namespace {

// The same operations in the same order on two doubles at a time (SSE2, every x86-64) or on
// four (AVX2): each lane rounds as a scalar would, so the two give the same floats.
namespace two_lanes {
constexpr std::size_t kLanes = 2;
#define LATFIT_LANES_TARGET
#include "numeric/sine_lanes.inc"
#undef LATFIT_LANES_TARGET
}  // namespace two_lanes

namespace four_lanes {
constexpr std::size_t kLanes = 4;
#define LATFIT_LANES_TARGET [[gnu::target("avx2")]]
#include "numeric/sine_lanes.inc"
#undef LATFIT_LANES_TARGET
}  // namespace four_lanes

template <std::size_t kLanes, void (*lanes)(const float*, float*)>
void sin_rounded_by(std::span<const float> x, std::span<float> y) {
  std::size_t i = 0;
  for (; i + kLanes <= x.size(); i += kLanes) lanes(x.data() + i, y.data() + i);
  if (i == x.size()) return;
  float rest_x[kLanes] = {}, rest_y[kLanes];
  std::memcpy(rest_x, x.data() + i, (x.size() - i) * sizeof(float));
  lanes(rest_x, rest_y);
  std::memcpy(y.data() + i, rest_y, (x.size() - i) * sizeof(float));
}

}  // namespace

namespace sine_detail {

void sin_rounded_two_lanes(std::span<const float> x, std::span<float> y) {
  sin_rounded_by<2, two_lanes::sin_lanes>(x, y);
}

void sin_rounded_four_lanes(std::span<const float> x, std::span<float> y) {
  sin_rounded_by<4, four_lanes::sin_lanes>(x, y);
}

bool has_four_lanes() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
}

}  // namespace sine_detail

void sin_rounded(std::span<const float> x, std::span<float> y) {
  if (sine_detail::has_four_lanes())
    sine_detail::sin_rounded_four_lanes(x, y);
  else
    sine_detail::sin_rounded_two_lanes(x, y);
}

#else

// Elsewhere the library decides every element: the lanes above are written for x86-64's
// vector units and its run-time check for AVX2.
void sin_rounded(std::span<const float> x, std::span<float> y) {
  for (std::size_t i = 0; i < x.size(); ++i) y[i] = sin_rounded(x[i]);
}

#endif

}  // namespace latfit::numeric
