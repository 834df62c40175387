/*
 * Splits a number by hand into sign, mantissa with exponent, and uncertainty digits, and leaves
 * the conversion to from_chars. The value and the uncertainty pass through decimal separately, the
 * latter with an exponent rebuilt from the value's exponent and its count of decimals. A bad part
 * rejects the whole text.
 */
#include "cif_syntax/number.hpp"

#include <charconv>
#include <cmath>  // for isfinite
#include <string>

namespace latfit::cif_syntax {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t digits_from(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end - at;
}

// The end check refuses text that from_chars reads only in part.
std::optional<double> decimal(std::string_view text) {
  double x = 0.0;
  const auto [end, fault] = std::from_chars(text.data(), text.data() + text.size(), x);
  if (fault != std::errc() || end != text.data() + text.size() || !std::isfinite(x))
    return std::nullopt;
  return x;
}

}  // namespace

std::optional<Number> parse_number(std::string_view text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const std::size_t sign_end = at;
  const std::size_t whole = digits_from(text, at);
  at += whole;
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    fraction = digits_from(text, ++at);
    at += fraction;
  }
  // Both 5. and .5 pass; a lone point, a lone sign or empty text stops here, so text[0] below
  // exists.
  if (whole + fraction == 0) return std::nullopt;
  // The exponent, kept apart for the s.u.'s scale; a huge one stays huge enough to overflow.
  long exponent = 0;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    std::size_t k = at + 1;
    const bool negative = k < text.size() && text[k] == '-';
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    const std::size_t n = digits_from(text, k);
    if (n == 0) return std::nullopt;
    for (std::size_t j = k; j < k + n; ++j)
      if (exponent < 100000) exponent = exponent * 10 + (text[j] - '0');
    if (negative) exponent = -exponent;
    at = k + n;
  }
  const std::string_view mantissa = text.substr(sign_end, at - sign_end);
  Number number;
  // from_chars takes no '+'; the sign is put back after.
  const auto magnitude = decimal(mantissa);
  if (!magnitude) return std::nullopt;
  number.value = text[0] == '-' ? -*magnitude : *magnitude;
  if (at == text.size()) return number;

  if (text[at] != '(') return std::nullopt;
  const std::size_t su_digits = digits_from(text, at + 1);
  // The closing parenthesis must be the last character, so 5.6() and 5.6(1)x give nothing.
  if (su_digits == 0 || at + 1 + su_digits + 1 != text.size() || text.back() != ')')
    return std::nullopt;
  // digits × 10^(exponent − decimals), written out so that it too is rounded once.
  const std::string su = std::string(text.substr(at + 1, su_digits)) + "e" +
                         std::to_string(exponent - static_cast<long>(fraction));
  // For 1.2e-3(4) the exponent is -3 and fraction is 1, so su is 4e-4.
  number.su = decimal(su);
  if (!number.su) return std::nullopt;
  return number;
}

}  // namespace latfit::cif_syntax
