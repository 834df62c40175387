// Ew.d from integer arithmetic on the float, for 1 <= d <= 9: every E field of the reports.
// The exact path (exact_fields.cpp) is the definition; fuzz_fields and
// tests/unit/fields/fast_path_test.cpp hold this one to it.
#include <bit>    // for bit_width
#include <cmath>  // for isfinite

#include "fields/binary_float.hpp"
#include "fields/decimal_digits.hpp"
#include "fields/field_layout.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {

namespace {

__extension__ typedef unsigned __int128 Wide;

int bit_width(Wide n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                   : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

constexpr std::uint64_t kPowersOf5[] = {1,
                                        5,
                                        25,
                                        125,
                                        625,
                                        3125,
                                        15625,
                                        78125,
                                        390625,
                                        1953125,
                                        9765625,
                                        48828125,
                                        244140625,
                                        1220703125,
                                        6103515625,
                                        30517578125,
                                        152587890625,
                                        762939453125,
                                        3814697265625,
                                        19073486328125,
                                        95367431640625,
                                        476837158203125,
                                        2384185791015625,
                                        11920928955078125,
                                        59604644775390625,
                                        298023223876953125,
                                        1490116119384765625,
                                        7450580596923828125};
constexpr int kLargestPowerOf5 = 27;

// |x|·10^scale = m·5^scale·2^(e+scale) as an integer part and whether the fraction is above
// one half. False when the numbers do not fit in 128 bits.
bool scale_exactly(BinaryFloat x, int scale, Wide& integer, bool& above_half) {
  Wide n = x.mantissa;  // below 2^24
  Wide d = 1;
  if (scale >= 0) {
    if (scale > kLargestPowerOf5) return false;
    n *= kPowersOf5[scale];  // below 2^87
  } else {
    if (-scale > kLargestPowerOf5) return false;
    d = kPowersOf5[-scale];  // below 2^63
  }
  const int twos = x.exponent + scale;
  if (twos >= 0) {
    if (bit_width(n) + twos > 127) return false;
    n <<= twos;
  } else if (d == 1) {
    const int k = -twos;
    if (k >= 128) {  // n is far below the half
      integer = 0;
      above_half = false;
      return true;
    }
    integer = n >> k;
    above_half = (n & ((Wide{1} << k) - 1)) > Wide{1} << (k - 1);
    return true;
  } else {
    if (bit_width(d) - twos > 127) return false;
    d <<= -twos;
  }
  if (d == 1) {
    integer = n;
    above_half = false;
  } else {
    integer = n / d;
    above_half = 2 * (n % d) > d;
  }
  return true;
}

// The first `digits` significant digits of |x| as an integer, rounded with an exact half
// dropped, and the decimal exponent: |x| ≈ 0.d1 d2 ... × 10^point. Zero gives 0 and 0.
bool scaled_exponent(float x, std::int32_t digits, std::uint32_t& scaled, int& point) {
  const BinaryFloat b = binary_float(x);
  if (b.mantissa == 0) {
    scaled = 0;
    point = 0;
    return true;
  }
  // 10^(p-1) <= |x| < 10^p, estimated from the binary exponent and then checked on the digits.
  const int log2 = b.exponent + static_cast<int>(std::bit_width(b.mantissa)) - 1;
  int p = ((log2 * 1233) >> 12) + 1;
  const Wide low = kPowersOf10[digits - 1];
  const Wide high = kPowersOf10[digits];
  Wide q = 0;
  bool up = false;
  for (int attempt = 0;; ++attempt) {
    if (attempt == 3 || !scale_exactly(b, digits - p, q, up)) return false;
    if (q >= high) {
      ++p;
    } else if (q < low) {
      --p;
    } else {
      break;
    }
  }
  q += up ? 1 : 0;
  if (q == high) {  // all nines carried into a new first digit
    q = low;
    ++p;
  }
  scaled = static_cast<std::uint32_t>(q);
  point = p;
  return true;
}

}  // namespace

char* put_exponent(char* out, std::int32_t width, std::int32_t digits, float value) {
  std::uint32_t scaled = 0;
  int exponent = 0;
  if (!std::isfinite(value) || digits < 1 || digits > kSignificant ||
      !scaled_exponent(value, digits, scaled, exponent)) {
    return put_exponent_exact(out, width, digits, value);
  }
  char* p = put_exponent_lead(out, width, digits, value < 0, scaled == 0, exponent);
  if (p == nullptr) return out + width;
  p += digits;
  put_digits_before(p, scaled, digits);
  return put_exponent_part(p, exponent);
}

}  // namespace latfit::fields
