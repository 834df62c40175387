// A float taken apart into an integer mantissa and a power of two, for the fields that lay
// out its digits: the one place that reads the bits of a float.
#pragma once

#include <bit>  // for bit_cast
#include <cstdint>

namespace latfit::fields {

// |x| = mantissa·2^exponent, with mantissa below 2^24 (at least 2^23 for a normal x, 0 for 0).
struct BinaryFloat {
  std::uint32_t mantissa;
  int exponent;
};

// For a finite x; its sign is left to the caller.
constexpr BinaryFloat binary_float(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffU;
  const std::uint32_t biased = bits >> 23;
  if (biased == 0) return {bits, -149};  // zero and the subnormals
  return {(bits & 0x7fffffU) | 0x800000U, static_cast<int>(biased) - 150};
}

}  // namespace latfit::fields
