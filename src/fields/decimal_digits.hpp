// Decimal digits of unsigned integers, two at a time, for the output fields.
#pragma once

#include <bit>  // for bit_width
#include <cstdint>
#include <cstring>  // for memcpy

namespace latfit::fields {

inline constexpr std::uint64_t kPowersOf10[] = {1,
                                                10,
                                                100,
                                                1000,
                                                10000,
                                                100000,
                                                1000000,
                                                10000000,
                                                100000000,
                                                1000000000,
                                                10000000000,
                                                100000000000,
                                                1000000000000,
                                                10000000000000,
                                                100000000000000,
                                                1000000000000000,
                                                10000000000000000,
                                                100000000000000000,
                                                1000000000000000000,
                                                10000000000000000000U};

// How many decimal digits v has; 0 for 0.
inline int decimal_length(std::uint64_t v) {
  // bit_width·log10(2), rounded down, is the length or one short of it.
  const int guess = (static_cast<int>(std::bit_width(v)) * 1233) >> 12;
  return guess + (v >= kPowersOf10[guess] ? 1 : 0);
}

// Writes the last `count` decimal digits of v (leading zeros included) so that they end
// just before `end`; returns where they begin.
inline char* put_digits_before(char* end, std::uint32_t v, int count) {
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (count == 1) *--end = static_cast<char>('0' + v % 10);
  return end;
}

// The eight decimal digits of v < 10^8, leading zeros included, one per byte as 0 to 9 with
// the first digit in the lowest byte (so a little-endian store writes them in reading
// order). Lanes: two of four digits, four of two, eight of one, each split by a
// multiplication that cannot carry into the next lane.
inline std::uint64_t eight_digits(std::uint32_t v) {
  const std::uint64_t high = v / 10000;
  const std::uint64_t fours = high | (v - high * 10000) << 32;
  const std::uint64_t hundreds = (fours * 10486) >> 20 & 0x0000007F0000007FU;  // x / 100, x < 10^4
  const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
  const std::uint64_t tens = (twos * 103) >> 10 & 0x000F000F000F000FU;  // x / 10, x < 100
  return tens | (twos - tens * 10) << 8;
}

inline constexpr std::uint64_t kAsciiZeros = 0x3030303030303030U;

// Eight bytes at p, in storage order from the lowest byte of `bytes`.
inline void store8(char* p, std::uint64_t bytes) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(p, &bytes, 8);
}

// Sixteen copies of c at p.
inline void fill16(char* p, char c) {
  const std::uint64_t bytes = 0x0101010101010101U * static_cast<unsigned char>(c);
  store8(p, bytes);
  store8(p + 8, bytes);
}

}  // namespace latfit::fields
