/*
 * Guards square root, arcsine and arc cosine against arguments outside their domain. Each function
 * tests the good range first and returns at once. Otherwise it sorts out which kind of bad value
 * it has, lets one shared helper write a single line to the screen channel, and returns a
 * substitute so that the caller can go on.
 */
#include "driver/arithmetic.hpp"

#include <cmath>  // for sqrt, asin, acos, isnan
#include <cstdio>
#include <limits>
#include <string>

namespace latfit {

namespace {

constexpr float kHalfPi = 1.57079633f;
constexpr float kPi = 3.14159265f;

[[gnu::cold]] void report_bad_argument(records::Channel& screen, const char* function, float x,
                                       const char* reason, const char* result,
                                       std::string_view what, int number) {
  char value[32];
  // A float in this form fits the buffer easily: -1.5 becomes "-1.500000E+00", 13 characters.
  std::snprintf(value, sizeof value, "%.6E", static_cast<double>(x));
  std::string line = " ";
  line += function;
  line += " ERROR: ARGUMENT ";
  // Spelled out here because the library's own text for a NaN may carry a sign.
  line += std::isnan(x) ? "NaN" : value;
  line += ' ';
  line += reason;
  line += ", RESULT SET TO ";
  line += result;
  if (!what.empty()) {
    line += " (";
    line += what;
    if (number != 0) {
      line += ", REFLECTION ";
      line += std::to_string(number);
    }
    line += ')';
  }
  line += "\r\n";
  screen.put(line);
}

}  // namespace

float checked_sqrt(float x, records::Channel& screen, std::string_view what, int number) {
  // A NaN fails both comparisons and falls through to the reports; the upper bound keeps infinity
  // out.
  if (x >= 0.0f && x <= std::numeric_limits<float>::max()) return std::sqrt(x);
  if (std::isnan(x)) {
    report_bad_argument(screen, "SQRT", x, "IS UNDEFINED", "UNDEFINED", what, number);
    return std::numeric_limits<float>::quiet_NaN();
  }
  // With finite values and NaN gone, a positive x can only be infinity.
  if (x > 0.0f) {
    report_bad_argument(screen, "SQRT", x, "IS INFINITE", "INFINITY", what, number);
    return std::numeric_limits<float>::infinity();
  }
  report_bad_argument(screen, "SQRT", x, "IS NEGATIVE", "UNDEFINED", what, number);
  return std::numeric_limits<float>::quiet_NaN();
}

float checked_asin(float x, records::Channel& screen, std::string_view what, int number) {
  if (x >= -1.0f && x <= 1.0f) return static_cast<float>(std::asin(static_cast<double>(x)));
  if (std::isnan(x)) {
    report_bad_argument(screen, "ASIN", x, "IS UNDEFINED", "UNDEFINED", what, number);
    return std::numeric_limits<float>::quiet_NaN();
  }
  report_bad_argument(screen, "ASIN", x, "IS BEYOND +-1", x > 0.0f ? "PI/2" : "-PI/2", what,
                      number);
  // The nearest end of the range: 1.5 or +infinity gives pi/2, -1.5 gives -pi/2.
  return x > 0.0f ? kHalfPi : -kHalfPi;
}

float checked_acos(float x, records::Channel& screen, std::string_view what, int number) {
  if (x >= -1.0f && x <= 1.0f) return static_cast<float>(std::acos(static_cast<double>(x)));
  if (std::isnan(x)) {
    report_bad_argument(screen, "ACOS", x, "IS UNDEFINED", "UNDEFINED", what, number);
    return std::numeric_limits<float>::quiet_NaN();
  }
  report_bad_argument(screen, "ACOS", x, "IS BEYOND +-1", x > 0.0f ? "0" : "PI", what, number);
  // The arc cosine falls as x rises, so 1.5 gives 0 and -1.5 gives pi.
  return x > 0.0f ? 0.0f : kPi;
}

}  // namespace latfit
