// Iw and Fw.d input fields to their values: the definition of both readers.
#include "fields/input_numbers.hpp"

#include <charconv>  // for to_chars
#include <cstdlib>   // for strtof

namespace latfit::fields {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Decimal digits taken into account; the rest only shift the point.
constexpr int kSignificantDigits = 18;
// Exponents are saturated here: far beyond what changes a float, far from overflow.
constexpr std::int64_t kExponentLimit = 100000;

// mantissa · 10^exponent, rounded once to the nearest float. "DIGITSeEXP" has no decimal
// point, so the locale cannot change how strtof reads it.
float nearest_float(std::uint64_t mantissa, std::int64_t exponent) {
  char text[48];
  char* end = std::to_chars(text, text + 20, mantissa).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text - 1, exponent).ptr;
  *end = '\0';
  return std::strtof(text, nullptr);
}

}  // namespace

FieldStatus read_integer(std::string_view field, std::int32_t& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  while (i < n && is_blank(field[i])) ++i;
  if (i == n) {
    value = 0;
    return FieldStatus::ok;
  }
  bool negative = false;
  if (field[i] == '+' || field[i] == '-') negative = field[i++] == '-';
  if (i == n || !is_digit(field[i])) return FieldStatus::not_a_number;
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  bool too_large = false;
  for (; i < n; ++i) {
    const char c = field[i];
    if (is_digit(c)) {
      magnitude = magnitude * 10 + (c - '0');
      if (magnitude > kLimit) {
        too_large = true;
        magnitude = kLimit + 1;  // keeps the sum bounded
      }
    } else if (!is_blank(c)) {
      return FieldStatus::not_a_number;
    }
  }
  if (too_large || magnitude > (negative ? kLimit : kLimit - 1)) return FieldStatus::out_of_range;
  value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
  return FieldStatus::ok;
}

FieldStatus read_real_full(std::string_view field, std::int32_t implied, float& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  const auto skip_blanks = [&] {
    while (i < n && is_blank(field[i])) ++i;
  };
  const auto sign = [&] {
    skip_blanks();
    if (i < n && (field[i] == '+' || field[i] == '-')) return field[i++] == '-';
    return false;
  };

  skip_blanks();
  if (i == n) {
    value = 0.0f;
    return FieldStatus::ok;
  }
  const bool negative = sign();
  std::uint64_t mantissa = 0;
  int significant = 0;
  std::int64_t shift = 0;  // digits beyond the significant ones, less those after the point
  bool point = false, any_digit = false;
  for (;; ++i) {
    skip_blanks();
    if (i == n) break;
    const char c = field[i];
    if (is_digit(c)) {
      any_digit = true;
      if (point) --shift;
      if (mantissa == 0 && c == '0') continue;
      if (significant < kSignificantDigits) {
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        ++significant;
      } else {
        ++shift;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return FieldStatus::not_a_number;
  if (!point) shift -= implied;

  std::int64_t exponent = 0;
  if (i < n) {
    const char c = field[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return FieldStatus::not_a_number;
    }
    const bool exponent_negative = sign();
    bool exponent_digit = false;
    for (;; ++i) {
      skip_blanks();
      if (i == n || !is_digit(field[i])) break;
      exponent_digit = true;
      if (exponent < kExponentLimit) exponent = exponent * 10 + (field[i] - '0');
    }
    if (!exponent_digit || i != n) return FieldStatus::not_a_number;
    if (exponent_negative) exponent = -exponent;
  }

  float magnitude = 0.0f;
  if (mantissa != 0) magnitude = nearest_float(mantissa, exponent + shift);
  value = negative ? -magnitude : magnitude;
  return FieldStatus::ok;
}

}  // namespace latfit::fields
