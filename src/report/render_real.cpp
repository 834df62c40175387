// Fw.d and Ew.d fields. The digits come from the exact value of the real, at most nine of
// them significant; the rounding drops an exact half.
#include <bit>    // for bit_cast
#include <cmath>  // for isnan, isinf

#include "report/exact_decimal.hpp"
#include "report/render_fields.hpp"

namespace latfit::report {

namespace {

constexpr int kSignificant = 9;

std::size_t size(std::int32_t n) {
  return static_cast<std::size_t>(n);
}

// Infinities and NaN fill the field with "+", "-" or "?". True when x was one of them.
bool put_special(std::string& out, std::int32_t width, float x) {
  if (std::isnan(x)) {
    out.append(size(width), '?');
  } else if (std::isinf(x)) {
    out.append(size(width), x > 0 ? '+' : '-');
  } else {
    return false;
  }
  return true;
}

// The layout shared by both forms once the digits are known: the text without its sign
// is `length` characters with an empty integer part when `bare_point`. Writes the blanks,
// the sign and the "0" before the point, or the asterisks; returns false for asterisks.
bool put_lead(std::string& out, std::int32_t width, std::int32_t length, bool bare_point,
              bool negative, bool all_zero) {
  // The "0" goes before a bare point only where a sign of a negative value would still fit.
  const bool zero = bare_point && length + 1 + (negative ? 1 : 0) <= width;
  const bool sign = negative && !all_zero;
  const std::int32_t total = length + (zero ? 1 : 0) + (sign ? 1 : 0);
  if (total > width) {
    out.append(size(width), '*');
    return false;
  }
  out.append(size(width - total), ' ');
  if (sign) out.push_back('-');
  if (zero) out.push_back('0');
  return true;
}

char digit_char(int d) {
  return static_cast<char>('0' + d);
}

// The common case of Fw.d without the long digit string: |x|·10^d = m·5^d·2^(e+d) is an
// integer quotient and an exact remainder in 64 bits when d is small, and the rounding rule
// needs no more than comparing the remainder with the half. Gives up (false) when the value
// might need more than nine significant digits or does not fit.
bool scaled_fast(float x, std::int32_t d, std::uint64_t& scaled) {
  static constexpr std::uint64_t kPow5[] = {1,    5,     25,    125,    625,
                                            3125, 15625, 78125, 390625, 1953125};
  if (d > 9) return false;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(x) & 0x7fffffffU;
  const std::uint32_t biased = bits >> 23;
  std::uint64_t m = bits & 0x7fffffU;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000U;
    e = static_cast<int>(biased) - 150;
  }
  const std::uint64_t n = m * kPow5[d];  // below 2^46
  const int shift = e + d;
  std::uint64_t q = 0;  // n is far below the half of 2^-shift when that reaches 2^64
  bool up = false;
  if (shift >= 0) {
    if (shift > 17) return false;
    q = n << shift;
  } else if (-shift < 64) {
    const int k = -shift;
    q = n >> k;
    const std::uint64_t rest = n & ((std::uint64_t{1} << k) - 1);
    up = rest > std::uint64_t{1} << (k - 1);
  }
  if (q >= 1000000000) return false;
  scaled = q + (up ? 1 : 0);
  return true;
}

int decimal_length(std::uint64_t v) {
  int n = 0;
  for (; v != 0; v /= 10) ++n;
  return n;
}

}  // namespace

void put_fixed(std::string& out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return;
  if (std::uint64_t scaled; scaled_fast(value, digits, scaled)) {
    static constexpr std::uint64_t kPow10[] = {1,      10,      100,      1000,      10000,
                                               100000, 1000000, 10000000, 100000000, 1000000000};
    const std::uint64_t unit = kPow10[digits];
    const std::uint64_t integer = scaled / unit;
    const std::int32_t integer_digits = decimal_length(integer);
    const std::int32_t length = integer_digits + 1 + digits;
    if (!put_lead(out, width, length, integer_digits == 0, value < 0, scaled == 0)) return;
    char text[24];
    char* p = text + sizeof text;
    std::uint64_t v = scaled;
    for (std::int32_t j = 0; j < digits; ++j, v /= 10) *--p = digit_char(static_cast<int>(v % 10));
    *--p = '.';
    for (std::int32_t j = 0; j < integer_digits; ++j, v /= 10) {
      *--p = digit_char(static_cast<int>(v % 10));
    }
    out.append(p, text + sizeof text);
    return;
  }
  Decimal x = exact_decimal(value);
  if (x.count > 0) {
    const int shown = x.point + digits;
    round_to(x, shown < kSignificant ? shown : kSignificant);
  }
  const std::int32_t integer_digits = x.count > 0 && x.point > 0 ? x.point : 0;
  const std::int32_t length = integer_digits + 1 + digits;
  if (!put_lead(out, width, length, integer_digits == 0, value < 0, x.count == 0)) return;
  for (int j = 0; j < integer_digits; ++j) out.push_back(digit_char(x.at(j)));
  out.push_back('.');
  const int first = x.count > 0 ? x.point : 0;
  for (int j = 0; j < digits; ++j) out.push_back(digit_char(x.at(first + j)));
}

void put_exponent(std::string& out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return;
  Decimal x = exact_decimal(value);
  int e = 0;
  if (x.count > 0) {
    round_to(x, digits < kSignificant ? digits : kSignificant);
    e = x.point;
  }
  const int magnitude = e < 0 ? -e : e;
  // A two-digit exponent follows the letter E; a three-digit one takes the letter's place.
  // Neither a larger one nor the three-digit form occurs for 32-bit reals.
  if (magnitude > 999) {
    out.append(size(width), '*');
    return;
  }
  const std::int32_t length = 1 + digits + 4;
  if (!put_lead(out, width, length, true, value < 0, x.count == 0)) return;
  out.push_back('.');
  for (int j = 0; j < digits; ++j) out.push_back(digit_char(x.at(j)));
  if (magnitude <= 99) out.push_back('E');
  out.push_back(e < 0 ? '-' : '+');
  if (magnitude > 99) out.push_back(digit_char(magnitude / 100));
  out.push_back(digit_char(magnitude / 10 % 10));
  out.push_back(digit_char(magnitude % 10));
}

}  // namespace latfit::report
