// The exact decimal value of a 32-bit real. A float is m·2^e with an integer m below 2^24,
// so its value has a finite decimal expansion (at most 112 significant digits); the report
// fields take their digits from it rather than from a library's rounding.
#pragma once

#include <array>
#include <cstdint>

namespace latfit::fields {

// value = 0.d1 d2 ... d_count × 10^point. The digits have no leading or trailing zeros;
// count is 0 for zero.
struct Decimal {
  std::array<std::uint8_t, 120> digit;
  int count = 0;
  int point = 0;

  int at(int position) const {  // 0-based significant position; 0 outside the digits
    return position >= 0 && position < count ? digit[static_cast<std::size_t>(position)] : 0;
  }
};

// The exact value of |x| for a finite x.
Decimal exact_decimal(float x);

// Keeps the first `kept` significant digits (kept may be 0 or negative, leaving the value
// rounded to a unit in a place left of the first digit). The first dropped digit above 5,
// or 5 with any nonzero digit after it, rounds up with the carry running left (which may
// raise point by one); an exact half is dropped.
void round_to(Decimal& x, int kept);

}  // namespace latfit::fields
