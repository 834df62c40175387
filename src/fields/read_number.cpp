#include <charconv>  // for to_chars
#include <cstdlib>   // for strtof

#include "fields/input_numbers.hpp"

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

// mantissa · 10^exponent, rounded once.
float nearest_float(std::uint64_t mantissa, std::int64_t exponent) {
  // Both operands exact in a float, one correctly rounded operation.
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  if (mantissa < (std::uint64_t{1} << 24) && exponent >= -10 && exponent <= 10) {
    const auto m = static_cast<float>(mantissa);
    return exponent >= 0 ? m * kPowers[exponent] : m / kPowers[-exponent];
  }
  // "DIGITSeEXP" has no decimal point, so the locale cannot change how strtof reads it.
  char text[48];
  char* end = std::to_chars(text, text + 20, mantissa).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text - 1, exponent).ptr;
  *end = '\0';
  return std::strtof(text, nullptr);
}

// The common field, taken apart in one pass: an optional sign, at most seven digits with at
// most one point among them, then blanks only. The digits as an integer are below 2^24, so
// the value is one correctly rounded operation, as in nearest_float. False for any other text
// (which the full reader then takes, from the start).
bool read_plain_real(std::string_view field, std::int32_t implied, float& value) {
  std::size_t i = 0;
  const std::size_t n = field.size();
  const bool negative = field[0] == '-';
  if (negative || field[0] == '+') ++i;
  std::uint32_t mantissa = 0;
  int digits = 0;
  int after_point = -1;  // digits after the point; -1 without one
  for (; i < n; ++i) {
    const auto d = static_cast<unsigned>(field[i] - '0');
    if (d < 10) {
      mantissa = mantissa * 10 + d;
      ++digits;
      after_point += after_point >= 0 ? 1 : 0;
    } else if (field[i] == '.' && after_point < 0) {
      after_point = 0;
    } else {
      break;
    }
  }
  while (i < n && field[i] == ' ') ++i;
  const std::int32_t decimals = after_point >= 0 ? after_point : implied;
  if (i != n || digits == 0 || digits > 7 || decimals < 0 || decimals > 10) return false;
  static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                      1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const float magnitude = static_cast<float>(mantissa) / kPowers[decimals];
  value = negative ? -magnitude : magnitude;
  return true;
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

FieldStatus read_real(std::string_view field, std::int32_t implied, float& value) {
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i < field.size() && read_plain_real(field.substr(i), implied, value)) return FieldStatus::ok;
  return read_real_full(field, implied, value);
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
