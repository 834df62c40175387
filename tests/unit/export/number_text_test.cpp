// The page's number writer: a fast path over one integer, held to std::to_chars.
#include "notation/number_text.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace latfit {
namespace {

// Wraps the appending writer so that a result can be compared as a whole string; the output starts
// empty on each call.
std::string fixed(double value, int decimals) {
  std::string out;
  notation::append_fixed(out, value, decimals);
  return out;
}

// std::to_chars, without the sign of a value that rounds to zero.
std::string exact(double value, int decimals) {
  // No double has more than 309 digits before the point, so 400 characters also hold the sign, the
  // point and the ten decimals asked for at most. The error code of to_chars can therefore go
  // unread.
  char buffer[400];
  const auto end =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
  std::string text(buffer, end);
  // A text made only of '-', '0' and '.' is a zero: "-0.00" loses its sign, while "-0.01" has a 1
  // in it and keeps it.
  if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  return text;
}

TEST(AppendFixed, AgreesWithToCharsOverRandomValuesTiesAndFloats) {
  std::mt19937_64 random(2026);
  std::uniform_real_distribution<double> exponent(-12, 11), unit(-1, 1);
  for (int i = 0; i < 400000; ++i) {
    // The cycles of 11, 3 and 7 share no factor, so floats and near ties meet each count of
    // decimals from 0 to 10.
    const int decimals = i % 11;
    double value = unit(random) * std::pow(10.0, exponent(random));
    if (i % 3 == 0) value = static_cast<double>(static_cast<float>(value));  // the table's floats
    // For example 1.2341 becomes 1.234 and then 1.2345, which lies next to a tie at three
    // decimals.
    if (i % 7 == 0) value = std::round(value * 1000) / 1000 + 0.0005;        // near a tie
    ASSERT_EQ(fixed(value, decimals), exact(value, decimals)) << value << " to " << decimals;
  }
}

TEST(AppendFixed, EdgeCases) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    int decimals;
    const char* want;
  };
  // The wanted texts are literals because a value that is not finite is written as a dash, which
  // to_chars would not give.
  const Case cases[] = {
      {0.125, 2, "0.12"},  // an exact tie: to_chars rounds it to even
      {0.375, 2, "0.38"},     {2.5, 0, "2"},
      {-0.0004, 3, "0.000"},  // no sign on zero
      {-0.0, 2, "0.00"},      {-1.26, 1, "-1.3"},
      {27.413, 3, "27.413"},  {999999999.7, 0, "1000000000"},  // past the fast path's range
      {1e-300, 3, "0.000"},   {inf, 3, "—"},
      {std::nan(""), 2, "—"},
  };
  for (const Case& c : cases) EXPECT_EQ(fixed(c.value, c.decimals), c.want) << c.value;
}

TEST(AppendInteger, AgreesWithToChars) {
  std::mt19937_64 random(14);
  std::vector<long long> values = {0,
                                   1,
                                   -1,
                                   9,
                                   10,
                                   99,
                                   100,
                                   -100,
                                   4294967295LL,
                                   -4294967295LL,
                                   4294967296LL,
                                   std::numeric_limits<long long>::min(),
                                   std::numeric_limits<long long>::max()};
  // The shift keeps the sign and spreads the values over all magnitudes: by 0 it leaves 64 random
  // bits, by 63 only 0 or -1.
  for (int i = 0; i < 100000; ++i) values.push_back(static_cast<long long>(random()) >> (i % 64));
  for (const long long v : values) {
    std::string out;
    notation::append_integer(out, v);
    EXPECT_EQ(out, std::to_string(v));
  }
}

}  // namespace
}  // namespace latfit
