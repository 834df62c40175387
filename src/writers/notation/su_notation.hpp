// A value with its standard uncertainty in the crystallographers' parenthesis notation,
// 5.64014(10): the digits in parentheses are the s.u. in units of the value's last digit.
//
// Rounding is decimal and exact: it works on the shortest decimal that reads back to the same
// double, half away from zero, so 0.15 to one place is 0.2 as written (its binary value,
// 0.1499999…, would give 0.1). Numbers are always positional, never in exponent form: where
// the s.u. rounds to tens or more the value is an integer ending in zeros and so is the s.u.,
// 12300(400), since the parentheses count units of the last digit written.
#pragma once

#include <optional>
#include <string>

namespace latfit::notation {

// How many significant digits the s.u. keeps. Rounded to one digit, an s.u. that carries to
// 10 (0.096 → 0.1) becomes the two digits (10) one place finer under the rules of 19 and 29,
// which allow 10, and the one digit (1) under the rule of 9, which does not.
enum class SuRule {
  rule_of_9,   // always one digit, 1 to 9
  rule_of_19,  // two digits when they read 10 to 19, otherwise one
  rule_of_29,  // two digits when they read 10 to 29, otherwise one
};

struct SuNotation {
  SuRule rule = SuRule::rule_of_19;
  // The places after the point of a value written without an s.u.; empty: the shortest form
  // that reads back to the same double.
  std::optional<int> decimals_without_su;
};

// `value(su)`. An s.u. that is zero, negative or not finite gets no parentheses: the value
// alone, as `notation.decimals_without_su` says. A value that rounds to zero has no sign; a
// value that is not finite is written nan, inf or -inf.
std::string format_with_su(double value, double su, const SuNotation& notation = {});

// The value rounded half away from zero to `decimals` places after the point (a negative
// count rounds left of it: -2 to hundreds). Counts beyond ±400, past every digit a double
// has, are taken as ±400.
std::string format_fixed(double value, int decimals);

// The shortest positional form that reads back to the same double: 0.1, 90, 1e21 as
// 1000000000000000000000.
std::string format_shortest(double value);

// A float of the run, from the shortest decimal that reads back to the same float (the digits
// a card gave): 38.1885f rounds to 38.189, where its double, 38.18849945…, would give 38.188.
std::string format_with_su(float value, float su, const SuNotation& notation = {});
std::string format_shortest(float value);

}  // namespace latfit::notation
