// Decimal digits of unsigned integers, for the output fields.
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

// Writes the last `count` decimal digits of v (leading zeros included), two at a time, so
// that they end just before `end`; returns where they begin.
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

}  // namespace latfit::fields
