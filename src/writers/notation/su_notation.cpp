#include "notation/su_notation.hpp"

#include <algorithm>
#include <charconv>  // for the shortest round-trip digits
#include <cmath>     // for fabs, isfinite, isnan, signbit
#include <string_view>

namespace latfit::notation {
namespace {

// |x| = d0.d1d2… × 10^exponent: digit i stands at the place 10^(exponent − i). No digits for 0.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Of a float, the shortest decimal that reads back to the same float: the digits a card gave.
template <typename Real>
Decimal shortest_decimal(Real x) {
  Decimal d;
  if (x == 0) return d;
  char buffer[32];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x), std::chars_format::scientific)
          .ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  const std::size_t e = text.find('e');
  for (const char c : text.substr(0, e))
    if (c != '.') d.digits += c;
  std::string_view exponent = text.substr(e + 1);
  if (exponent.front() == '+') exponent.remove_prefix(1);
  std::from_chars(exponent.data(), exponent.data() + exponent.size(), d.exponent);
  return d;
}

// |x| / 10^place rounded half away from zero, as the digits of an integer ("0" for zero).
std::string round_to_place(const Decimal& d, int place) {
  const int kept = d.digits.empty() ? -1 : d.exponent - place + 1;
  if (kept < 0) return "0";
  const auto n = static_cast<int>(d.digits.size());
  std::string r = d.digits.substr(0, static_cast<std::size_t>(std::min(kept, n)));
  r.append(static_cast<std::size_t>(std::max(kept - n, 0)), '0');
  if (kept < n && d.digits[static_cast<std::size_t>(kept)] >= '5') {
    std::size_t i = r.size();
    while (i > 0 && r[i - 1] == '9') r[--i] = '0';
    if (i == 0)
      r.insert(r.begin(), '1');
    else
      ++r[i - 1];
  }
  const std::size_t first = r.find_first_not_of('0');
  return first == std::string::npos ? "0" : r.substr(first);
}

// The integer `units` of 10^place written out positionally, with a minus sign unless zero.
std::string positional(std::string units, int place, bool negative) {
  if (units == "0") place = std::min(place, 0);
  if (place >= 0) {
    units.append(static_cast<std::size_t>(place), '0');
  } else {
    const auto decimals = static_cast<std::size_t>(-place);
    if (units.size() <= decimals) units.insert(0, decimals + 1 - units.size(), '0');
    units.insert(units.size() - decimals, 1, '.');
  }
  const bool zero = units.find_first_not_of("0.") == std::string::npos;
  return negative && !zero ? "-" + units : units;
}

constexpr int max_decimals = 400;

std::string not_finite(double value) {
  if (std::isnan(value)) return "nan";
  return value < 0.0 ? "-inf" : "inf";
}

int two_digit_limit(SuRule rule) {
  switch (rule) {
    case SuRule::rule_of_9:
      return 0;
    case SuRule::rule_of_19:
      return 19;
    case SuRule::rule_of_29:
      return 29;
  }
  return 19;
}

// The s.u. in units of 10^place.
struct RoundedSu {
  int units = 0;
  int place = 0;
};

RoundedSu round_su(const Decimal& su, SuRule rule) {
  const int limit = two_digit_limit(rule);
  const int first = su.exponent;  // the place of the leading digit
  if (limit > 0) {
    RoundedSu two{std::stoi(round_to_place(su, first - 1)), first - 1};
    if (two.units == 100) two = {10, first};
    if (two.units <= limit) return two;
  }
  // From the s.u. itself, not from its two-digit rounding: 0.0249 is 0.02, not 0.03.
  const RoundedSu one{std::stoi(round_to_place(su, first)), first};
  if (one.units < 10) return one;
  return limit > 0 ? RoundedSu{10, first} : RoundedSu{1, first + 1};
}

template <typename Real>
std::string fixed(Real value, int decimals) {
  if (!std::isfinite(value)) return not_finite(static_cast<double>(value));
  // A double has no digits beyond these places; wider requests would only add zeros.
  decimals = std::clamp(decimals, -max_decimals, max_decimals);
  return positional(round_to_place(shortest_decimal(value), -decimals), -decimals,
                    std::signbit(value));
}

template <typename Real>
std::string shortest(Real value) {
  if (!std::isfinite(value)) return not_finite(static_cast<double>(value));
  const Decimal d = shortest_decimal(value);
  if (d.digits.empty()) return "0";
  return positional(d.digits, d.exponent - static_cast<int>(d.digits.size()) + 1,
                    std::signbit(value));
}

template <typename Real>
std::string with_su(Real value, Real su, const SuNotation& notation) {
  if (!std::isfinite(value)) return not_finite(static_cast<double>(value));
  if (!std::isfinite(su) || !(su > 0)) {
    return notation.decimals_without_su ? fixed(value, *notation.decimals_without_su)
                                        : shortest(value);
  }
  const RoundedSu s = round_su(shortest_decimal(su), notation.rule);
  std::string text =
      positional(round_to_place(shortest_decimal(value), s.place), s.place, std::signbit(value));
  std::string su_text = std::to_string(s.units);
  su_text.append(static_cast<std::size_t>(std::max(s.place, 0)), '0');
  return text + '(' + su_text + ')';
}

}  // namespace

std::string format_fixed(double value, int decimals) {
  return fixed(value, decimals);
}

std::string format_shortest(double value) {
  return shortest(value);
}

std::string format_shortest(float value) {
  return shortest(value);
}

std::string format_with_su(double value, double su, const SuNotation& notation) {
  return with_su(value, su, notation);
}

std::string format_with_su(float value, float su, const SuNotation& notation) {
  return with_su(value, su, notation);
}

}  // namespace latfit::notation
