// The layout of F and E fields once their digits are known, shared by the exact definition
// and the fast paths so that both place the blanks, the sign and the point alike.
#pragma once

#include <cmath>  // for isnan, isinf
#include <cstdint>
#include <cstring>  // for memset

#include "fields/blanks.hpp"

namespace latfit::fields {

// A real shows at most this many significant digits; those after print as 0.
inline constexpr int kSignificant = 9;

inline char digit_char(int d) {
  return static_cast<char>('0' + d);
}

// Infinities and NaN fill the field with "+", "-" or "?". True when x was one of them.
inline bool put_special(char* out, std::int32_t width, float x) {
  if (std::isnan(x)) {
    std::memset(out, '?', static_cast<std::size_t>(width));
  } else if (std::isinf(x)) {
    std::memset(out, x > 0 ? '+' : '-', static_cast<std::size_t>(width));
  } else {
    return false;
  }
  return true;
}

// What leads the text of a field whose text without its sign is `length` characters, with an
// empty integer part when `bare_point`: blanks, then the sign, then a "0" before the point.
struct Lead {
  bool fits;  // false: the field is asterisks
  bool sign;
  bool zero;
  std::int32_t blanks;
};

inline Lead lead_of(std::int32_t width, std::int32_t length, bool bare_point, bool negative,
                    bool all_zero) {
  // The "0" goes before a bare point only where a sign of a negative value would still fit.
  const bool zero = bare_point && length + 1 + (negative ? 1 : 0) <= width;
  const bool sign = negative && !all_zero;
  const std::int32_t total = length + (zero ? 1 : 0) + (sign ? 1 : 0);
  return {total <= width, sign, zero, width - total};
}

// Writes the lead and returns where the text goes, which then ends the field; or fills the
// field with asterisks and returns null.
inline char* put_lead(char* out, std::int32_t width, std::int32_t length, bool bare_point,
                      bool negative, bool all_zero) {
  const Lead lead = lead_of(width, length, bare_point, negative, all_zero);
  if (!lead.fits) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return nullptr;
  }
  put_blanks(out, lead.blanks);
  char* p = out + lead.blanks;
  if (lead.sign) *p++ = '-';
  if (lead.zero) *p++ = '0';
  return p;
}

// Ew.d is [-][0].d1...dd followed by E±nn, or ±nnn when the exponent has three digits (which
// takes the letter's place; 32-bit reals need no more). Writes the field up to its first digit
// and returns where the `digits` digits go; null when the field is asterisks.
inline char* put_exponent_lead(char* out, std::int32_t width, std::int32_t digits, bool negative,
                               bool all_zero, int exponent) {
  if (exponent > 999 || exponent < -999) {
    std::memset(out, '*', static_cast<std::size_t>(width));
    return nullptr;
  }
  char* p = put_lead(out, width, 1 + digits + 4, true, negative, all_zero);
  if (p != nullptr) *p++ = '.';
  return p;
}

// The exponent part after the digits; returns the end of the field.
inline char* put_exponent_part(char* p, int exponent) {
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude <= 99) *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  if (magnitude > 99) *p++ = digit_char(magnitude / 100);
  *p++ = digit_char(magnitude / 10 % 10);
  *p++ = digit_char(magnitude % 10);
  return p;
}

}  // namespace latfit::fields
