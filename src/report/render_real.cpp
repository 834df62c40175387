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

// The F field's common case, without the exact expansion: when |value|·10^digits is below
// 10^9, the digits shown are all significant and the rounding falls at the last one shown,
// so they are |value|·10^digits rounded to an integer (an exact half dropped), found from
// m·2^e in 64-bit integers. Sets `scaled` (at most 10^9) and returns true in that case.
bool scaled_fixed(float value, std::int32_t digits, std::uint32_t& scaled) {
  static constexpr std::uint64_t kPower[] = {1,      10,      100,      1000,      10000,
                                             100000, 1000000, 10000000, 100000000, 1000000000};
  constexpr std::uint64_t kLimit = 1000000000;
  if (digits < 0 || digits > 9) return false;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7fffffffU;
  const std::uint32_t biased = bits >> 23;
  std::uint64_t m = bits & 0x7fffffU;
  int e = -149;
  if (biased != 0) {
    m |= 0x800000U;
    e = static_cast<int>(biased) - 150;
  }
  const std::uint64_t p = m * kPower[digits];  // below 2^24 · 10^9 < 2^54
  if (e >= 0) {
    if (e > 6) return false;  // |value| >= 2^29 > 10^8
    const std::uint64_t shifted = p << e;
    scaled = static_cast<std::uint32_t>(shifted);
    return shifted < kLimit;
  }
  const int shift = -e;
  if (shift >= 64) {  // below 2^54 / 2^64: rounds to zero
    scaled = 0;
    return true;
  }
  const std::uint64_t whole = p >> shift;
  if (whole >= kLimit) return false;
  const std::uint64_t rest = p & ((std::uint64_t{1} << shift) - 1);
  scaled = static_cast<std::uint32_t>(whole) + (rest > (std::uint64_t{1} << (shift - 1)) ? 1U : 0U);
  return true;
}

// Lays the field out as put_lead and the digit loops below do: the digits are formed once,
// from the right, and the field is appended at once.
void put_fixed_scaled(std::string& out, std::int32_t width, std::int32_t digits, float value,
                      std::uint32_t scaled) {
  char text[12];  // ten digits at most (after a carry), the point, a "0"
  char* const end = text + sizeof text;
  char* p = end;
  std::uint32_t v = scaled;
  for (std::int32_t j = 0; j < digits; ++j, v /= 10) *--p = digit_char(static_cast<int>(v % 10));
  *--p = '.';
  for (; v != 0; v /= 10) *--p = digit_char(static_cast<int>(v % 10));
  const bool bare_point = *p == '.';
  const auto length = static_cast<std::int32_t>(end - p);
  const bool negative = value < 0;
  const bool zero = bare_point && length + 1 + (negative ? 1 : 0) <= width;
  const bool sign = negative && scaled != 0;
  const std::int32_t total = length + (zero ? 1 : 0) + (sign ? 1 : 0);
  if (total > width) {
    out.append(size(width), '*');
    return;
  }
  if (zero) *--p = '0';
  if (sign) *--p = '-';
  out.append(size(width - total), ' ');
  out.append(p, static_cast<std::size_t>(end - p));
}

}  // namespace

void put_fixed(std::string& out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return;
  if (std::uint32_t scaled = 0; scaled_fixed(value, digits, scaled))
    return put_fixed_scaled(out, width, digits, value, scaled);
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
