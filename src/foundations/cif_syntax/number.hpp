// CIF numbers: an integer or a decimal with an optional exponent, and an optional standard
// uncertainty in parentheses that counts units of the last digit: 5.64014(10) is 5.64014 with
// s.u. 0.00010, 1.2e-3(4) is 0.0012 with s.u. 0.0004, 120(3) is 120 with s.u. 3.
#pragma once

#include <optional>
#include <string_view>

namespace latfit::cif_syntax {

struct Number {
  double value = 0.0;
  std::optional<double> su;
};

// The number the whole text writes, each part rounded once to the nearest double; nothing
// for any other text, or one beyond double's range.
std::optional<Number> parse_number(std::string_view text);

}  // namespace latfit::cif_syntax
