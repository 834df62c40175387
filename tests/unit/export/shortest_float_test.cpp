// The JSON's float writer, held to std::to_chars: every float agrees (tests/tools/
// shortest_float_all.cpp checks all 2^32 bit patterns); here the edges and a sweep.
#include "export/shortest_float.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace latfit::exporting {
namespace {

std::string fast(float x) {
  char text[kShortestFloatRoom];
  return std::string(text, write_shortest(text, x));
}

std::string library(float x) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

TEST(ShortestFloat, AsToCharsWritesIt) {
  const struct {
    float x;
    const char* want;
  } cases[] = {
      {0.1f, "0.1"},
      {1.54056f, "1.54056"},
      {-0.0035190582f, "-0.0035190582"},
      {90.0f, "90"},
      {1e-5f, "1e-05"},     // scientific when shorter
      {0.001f, "0.001"},    // fixed on a tie with "1e-03"
      {10000.0f, "10000"},  // and with "1e+04"
      {100000.0f, "1e+05"},
      {123456.7f, "123456.7"},
      {33554512.0f, "33554512"},  // an integer float: its own digits, not 33554510
      {16777216.0f, "16777216"},  // a power of two: the gap below is half the one above
      {1.0f, "1"},
      {3.4028235e38f, "3.4028235e+38"},  // past the direct path
      {1e-30f, "1e-30"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {0.0f, "0"},
      {-0.0f, "-0"},
  };
  for (const auto& c : cases) EXPECT_EQ(fast(c.x), c.want) << c.want;
}

TEST(ShortestFloat, SweepOfBitPatterns) {
  // A stride prime to every power of two reaches every exponent and mantissa pattern.
  for (std::uint64_t bits = 0; bits < (1ULL << 32); bits += 16411) {
    const float x = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    if (x != x || x - x != 0.0f) continue;  // NaN, infinity
    ASSERT_EQ(fast(x), library(x)) << std::hex << bits;
  }
  // Each side of the direct path's bounds, 2^-89 and 2^34, and the floats around 2^24.
  for (const float edge : {0x1p-89f, 0x1p34f, 0x1p24f, 0x1p25f}) {
    auto bits = std::bit_cast<std::uint32_t>(edge) - 2000;
    for (int i = 0; i < 4000; ++i, ++bits) {
      const float x = std::bit_cast<float>(bits);
      ASSERT_EQ(fast(x), library(x)) << std::hex << bits;
    }
  }
}

}  // namespace
}  // namespace latfit::exporting
