// Fw.d and Ew.d fields. The digits come from the exact value of the real, at most nine of
// them significant; the rounding drops an exact half.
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

}  // namespace

void put_fixed(std::string& out, std::int32_t width, std::int32_t digits, float value) {
  if (put_special(out, width, value)) return;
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
