// Fw.d and Ew.d fields. The digits are those of the exact value of the real, at most nine
// of them significant; the rounding drops an exact half. The common sizes take their digits
// from integer arithmetic on the float's mantissa and exponent; the rest from the full
// decimal expansion.
#include <bit>      // for bit_cast, bit_width, countr_zero
#include <cmath>    // for isnan, isinf
#include <cstring>  // for memset

#include "fields/decimal_digits.hpp"
#include "fields/exact_decimal.hpp"
#include "fields/output_fields.hpp"

namespace latfit::fields {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int kSignificant = 9;

int bit_width(Wide n) {
  const auto high = static_cast<std::uint64_t>(n >> 64);
  return high != 0 ? 64 + static_cast<int>(std::bit_width(high))
                   : static_cast<int>(std::bit_width(static_cast<std::uint64_t>(n)));
}

std::size_t size(std::int32_t n) {
  return static_cast<std::size_t>(n);
}

// Infinities and NaN fill the field with "+", "-" or "?". True when x was one of them.
bool put_special(char* out, std::int32_t width, float x) {
  if (std::isnan(x)) {
    std::memset(out, '?', size(width));
  } else if (std::isinf(x)) {
    std::memset(out, x > 0 ? '+' : '-', size(width));
  } else {
    return false;
  }
  return true;
}

// The layout shared by both forms once the digits are known: the text without its sign
// is `length` characters with an empty integer part when `bare_point`. Writes the blanks,
// the sign and the "0" before the point and returns where the text goes, which ends the
// field; or fills the field with asterisks and returns null.
char* put_lead(char* out, std::int32_t width, std::int32_t length, bool bare_point, bool negative,
               bool all_zero) {
  // The "0" goes before a bare point only where a sign of a negative value would still fit.
  const bool zero = bare_point && length + 1 + (negative ? 1 : 0) <= width;
  const bool sign = negative && !all_zero;
  const std::int32_t total = length + (zero ? 1 : 0) + (sign ? 1 : 0);
  if (total > width) {
    std::memset(out, '*', size(width));
    return nullptr;
  }
  std::memset(out, ' ', size(width - total));
  char* p = out + (width - total);
  if (sign) *p++ = '-';
  if (zero) *p++ = '0';
  return p;
}

char digit_char(int d) {
  return static_cast<char>('0' + d);
}

// The parts of a finite float: |x| = mantissa·2^exponent.
struct Binary {
  std::uint64_t mantissa;
  int exponent;
};

Binary binary(float x) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffU;
  const std::uint32_t biased = bits >> 23;
  if (biased == 0) return {bits, -149};
  return {(bits & 0x7fffffU) | 0x800000U, static_cast<int>(biased) - 150};
}

constexpr std::uint64_t kPow5[] = {1,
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
constexpr int kLargestPow5 = 27;

// |x|·10^scale = m·5^scale·2^(e+scale) as an integer part and whether the fraction is above
// one half. False when the numbers do not fit in 128 bits.
bool scale_exactly(Binary x, int scale, Wide& integer, bool& above_half) {
  Wide n = x.mantissa;  // below 2^24
  Wide d = 1;
  if (scale >= 0) {
    if (scale > kLargestPow5) return false;
    n *= kPow5[scale];  // below 2^87
  } else {
    if (-scale > kLargestPow5) return false;
    d = kPow5[-scale];  // below 2^63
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

// |x|·10^digits rounded to an integer for Fw.d, when that has at most nine digits (so
// that the nine-digit rule does not bite) and d is small.
bool scaled_fixed(float x, std::int32_t digits, std::uint32_t& scaled) {
  if (digits > kSignificant) return false;
  const Binary b = binary(x);
  // m·5^d is below 2^46: the shifts stay in 64 bits.
  const std::uint64_t n = b.mantissa * kPow5[digits];
  const int shift = b.exponent + digits;
  std::uint64_t q = 0;  // n is far below the half of 2^-shift when that reaches 2^64
  bool up = false;
  if (shift >= 0) {
    if (shift > 17) return false;
    q = n << shift;
  } else if (-shift < 64) {
    const int k = -shift;
    q = n >> k;
    up = (n & ((std::uint64_t{1} << k) - 1)) > std::uint64_t{1} << (k - 1);
  }
  q += up ? 1 : 0;
  if (q >= kPowersOf10[kSignificant]) return false;
  scaled = static_cast<std::uint32_t>(q);
  return true;
}

// The first `digits` significant digits of |x| as an integer, rounded, and the decimal
// exponent: |x| ≈ 0.d1 d2 ... × 10^point. Zero gives 0 and 0.
bool scaled_exponent(float x, std::int32_t digits, std::uint32_t& scaled, int& point) {
  if (digits < 1 || digits > kSignificant) return false;
  const Binary b = binary(x);
  if (b.mantissa == 0) {
    scaled = 0;
    point = 0;
    return true;
  }
  // 10^(p-1) <= |x| < 10^p, from the binary exponent and then checked on the digits.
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

// The exponent form's layout once its digits are known; `put_digits` writes the `digits`
// digits at the pointer it is given.
template <class PutDigits>
char* finish_exponent(char* out, std::int32_t width, std::int32_t digits, bool negative,
                      bool all_zero, int e, PutDigits put_digits) {
  const int magnitude = e < 0 ? -e : e;
  // A two-digit exponent follows the letter E; a three-digit one takes the letter's place.
  // Neither a larger one nor the three-digit form occurs for 32-bit reals.
  if (magnitude > 999) {
    std::memset(out, '*', size(width));
    return out + width;
  }
  const std::int32_t length = 1 + digits + 4;
  char* p = put_lead(out, width, length, true, negative, all_zero);
  if (p == nullptr) return out + width;
  *p++ = '.';
  put_digits(p);
  p += digits;
  if (magnitude <= 99) *p++ = 'E';
  *p++ = e < 0 ? '-' : '+';
  if (magnitude > 99) *p++ = digit_char(magnitude / 100);
  *p++ = digit_char(magnitude / 10 % 10);
  *p++ = digit_char(magnitude % 10);
  return p;
}

// Fw.d for the common fields, w <= 16 and d <= 7, when |x|·10^d rounds to below 10^8, so
// that the nine-digit rule cannot bite: |x| = m·2^e, N = m·10^d is exact in 64 bits (below
// 2^48), and N·2^e is rounded with the remainder's bits against the half, an exact half
// dropped. The digits are laid out with whole-word stores. False for any other field.
bool put_fixed_short(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (static_cast<std::uint32_t>(width) > 16 || static_cast<std::uint32_t>(digits) > 7)
    return false;
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t biased = bits >> 23 & 0xffU;
  if (biased == 0xffU) return false;
  std::uint64_t m = bits & 0x7fffffU;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000U;
    e = static_cast<int>(biased) - 150;
  }
  const std::uint64_t n = m * kPowersOf10[digits];
  std::uint64_t q = 0;  // when 2^-e exceeds 2^63, N is below the half
  if (e >= 0) {
    if (e > 6) return false;  // |x|·10^d is beyond 10^8 already
    q = n << e;
  } else if (e > -64) {
    // N = q·2^k + r rounds up only when r > 2^(k-1), that is when r + 2^(k-1) - 1 carries.
    const int k = -e;
    q = (n + (std::uint64_t{1} << (k - 1)) - 1) >> k;
  }
  if (q >= 100000000U) return false;

  const std::uint64_t raw = eight_digits(static_cast<std::uint32_t>(q));
  // q's digits, none for 0 (countr_zero gives 64)
  const auto length =
      static_cast<std::int32_t>(8 - static_cast<unsigned>(std::countr_zero(raw)) / 8);
  const std::int32_t integer_digits = length > digits ? length - digits : 0;
  const bool negative = bits > 0x80000000U;  // -0 is not negative
  const std::int32_t text = integer_digits + 1 + digits;
  // The "0" goes before a bare point only where a sign of a negative value would still fit.
  const bool zero = integer_digits == 0 && text + 1 + (negative ? 1 : 0) <= width;
  const bool sign = negative && q != 0;
  const std::int32_t total = text + (zero ? 1 : 0) + (sign ? 1 : 0);
  if (total > width) {
    fill16(out, '*');
    return true;
  }
  fill16(out, ' ');
  // The sign and the zero are stored unconditionally; where one is not wanted, the next
  // store covers its byte.
  char* p = out + (width - total);
  *p = '-';
  p += sign ? 1 : 0;
  *p = '0';
  p += zero ? 1 : 0;
  const std::uint64_t ascii = raw | kAsciiZeros;
  if (integer_digits > 0) store8(p, ascii >> (8 * (8 - digits - integer_digits)));
  char* point = out + (width - digits - 1);
  store8(point, (ascii >> (56 - 8 * digits) & ~std::uint64_t{0xff}) | '.');
  return true;
}

// The fields put_fixed_short declines, kept out of line so that the short path saves no
// registers.
[[gnu::noinline]] char* put_fixed_long(char* out, std::int32_t width, std::int32_t digits,
                                       float value) {
  std::uint32_t scaled = 0;
  if (!std::isfinite(value) || !scaled_fixed(value, digits, scaled))
    return put_fixed_exact(out, width, digits, value);
  const int all_digits = decimal_length(scaled);
  const std::int32_t integer_digits = all_digits > digits ? all_digits - digits : 0;
  const std::int32_t length = integer_digits + 1 + digits;
  char* const end = out + width;
  if (put_lead(out, width, length, integer_digits == 0, value < 0, scaled == 0) == nullptr)
    return end;
  const auto unit = static_cast<std::uint32_t>(kPowersOf10[digits]);
  char* point = put_digits_before(end, scaled % unit, digits) - 1;
  *point = '.';
  put_digits_before(point, scaled / unit, integer_digits);
  return end;
}

}  // namespace

char* put_fixed(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (put_fixed_short(out, width, digits, value)) return out + width;
  return put_fixed_long(out, width, digits, value);
}

char* put_fixed_exact(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return out + width;
  Decimal x = exact_decimal(value);
  if (x.count > 0) {
    const int shown = x.point + digits;
    round_to(x, shown < kSignificant ? shown : kSignificant);
  }
  const std::int32_t integer_digits = x.count > 0 && x.point > 0 ? x.point : 0;
  const std::int32_t length = integer_digits + 1 + digits;
  char* p = put_lead(out, width, length, integer_digits == 0, value < 0, x.count == 0);
  if (p == nullptr) return out + width;
  for (int j = 0; j < integer_digits; ++j) *p++ = digit_char(x.at(j));
  *p++ = '.';
  const int first = x.count > 0 ? x.point : 0;
  for (int j = 0; j < digits; ++j) *p++ = digit_char(x.at(first + j));
  return p;
}

char* put_exponent(char* out, std::int32_t width, std::int32_t digits, float value) {
  std::uint32_t scaled = 0;
  int point = 0;
  if (!std::isfinite(value) || !scaled_exponent(value, digits, scaled, point))
    return put_exponent_exact(out, width, digits, value);
  return finish_exponent(out, width, digits, value < 0, scaled == 0, point,
                         [&](char* p) { put_digits_before(p + digits, scaled, digits); });
}

char* put_exponent_exact(char* out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return out + width;
  Decimal x = exact_decimal(value);
  int e = 0;
  if (x.count > 0) {
    round_to(x, digits < kSignificant ? digits : kSignificant);
    e = x.point;
  }
  return finish_exponent(out, width, digits, value < 0, x.count == 0, e, [&](char* p) {
    for (int j = 0; j < digits; ++j) *p++ = digit_char(x.at(j));
  });
}

}  // namespace latfit::fields
