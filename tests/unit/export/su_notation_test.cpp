#include "notation/su_notation.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace latfit {
namespace {

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

struct SuCase {
  double value;
  double su;
  notation::SuRule rule;
  const char* want;
};

TEST(SuNotation, ValueWithSu) {
  constexpr auto r9 = notation::SuRule::rule_of_9;
  constexpr auto r19 = notation::SuRule::rule_of_19;
  constexpr auto r29 = notation::SuRule::rule_of_29;
  const SuCase cases[] = {
      {5.640137, 0.000104, r19, "5.64014(10)"},
      {5.640137, 0.00019, r19, "5.64014(19)"},
      {5.640137, 0.000194, r19, "5.64014(19)"},
      {5.640137, 0.000195, r19, "5.6401(2)"},  // two digits round to 20: one digit
      {5.640137, 0.0002, r19, "5.6401(2)"},
      {5.640137, 0.00087, r19, "5.6401(9)"},
      // Carries of the s.u.
      {1.23456, 0.096, r19, "1.23(10)"},
      {1.23456, 0.0196, r19, "1.23(2)"},
      {1.23456, 0.0249, r19, "1.23(2)"},  // one digit from the s.u., not from its 0.025
      {1.23456, 0.00095, r19, "1.2346(10)"},
      {1.23456, 0.0996, r19, "1.23(10)"},  // two digits carry to 100
      {1234.5, 19.5, r19, "1230(20)"},
      // Rule of 29 and rule of 9
      {1.23456, 0.0025, r29, "1.2346(25)"},
      {1.23456, 0.0029, r29, "1.2346(29)"},
      {1.23456, 0.00296, r29, "1.235(3)"},
      {1.23456, 0.0012, r29, "1.2346(12)"},
      {1.23456, 0.096, r29, "1.23(10)"},
      {1.23456, 0.0014, r9, "1.235(1)"},
      {1.23456, 0.0016, r9, "1.235(2)"},
      {1.23456, 0.0096, r9, "1.23(1)"},  // a carry to 10 is written (1), a place coarser
      {1.23456, 0.96, r9, "1(1)"},
      // The value's rounding: decimal, half away from zero, carries through the point
      {0.15, 0.1, r9, "0.2(1)"},
      {2.675, 0.01, r9, "2.68(1)"},
      {-2.675, 0.01, r9, "-2.68(1)"},
      {-1.25, 0.1, r9, "-1.3(1)"},
      {-1.24, 0.1, r9, "-1.2(1)"},
      {9.9996, 0.001, r9, "10.000(1)"},
      {-0.00004, 0.005, r9, "0.000(5)"},  // rounds to zero: no sign
      {0.0004, 0.0005, r19, "0.0004(5)"},
      {1e-7, 2e-9, r19, "0.000000100(2)"},
      // S.u.s of a unit and more: integers, never an exponent
      {1234.0, 5.0, r19, "1234(5)"},
      {1234.5, 5.0, r19, "1235(5)"},
      {1234.5, 1.5, r19, "1234.5(15)"},
      {1234.5, 9.6, r19, "1235(10)"},
      {12345.0, 400.0, r19, "12300(400)"},
      {12345.0, 960.0, r19, "12300(1000)"},
      {12345.0, 960.0, r9, "12000(1000)"},
      {0.4, 30.0, r19, "0(30)"},
      {1.5e20, 2.5e18, r19, "150000000000000000000(3000000000000000000)"},
  };
  for (const SuCase& c : cases) {
    EXPECT_EQ(notation::format_with_su(c.value, c.su, {c.rule, {}}), c.want)
        << c.value << " " << c.su << " rule " << static_cast<int>(c.rule);
  }
}

struct PlainCase {
  double value;
  double su;
  std::optional<int> decimals;
  const char* want;
};

TEST(SuNotation, ValueWithoutSu) {
  const PlainCase cases[] = {
      {90.0, 0.0, {}, "90"},
      {90.0, 0.0, 2, "90.00"},
      {120.0, nan, 1, "120.0"},
      {7.25, inf, 3, "7.250"},
      {7.25, -0.01, {}, "7.25"},  // a negative s.u. is no s.u.
      {0.1 + 0.2, 0.0, {}, "0.30000000000000004"},
      {0.15, 0.0, 1, "0.2"},
      {-0.15, 0.0, 1, "-0.2"},
      {-0.04, 0.0, 1, "0.0"},
      {-0.0, 0.0, {}, "0"},
      {1e21, 0.0, {}, "1000000000000000000000"},
      {1e-7, 0.0, {}, "0.0000001"},
      {-123.456, 0.0, {}, "-123.456"},
      {1234.5, 0.0, 0, "1235"},
      {1234.5, 0.0, -2, "1200"},
      {1234.5, 0.0, -4, "0"},
      {5678.0, 0.0, -4, "10000"},
  };
  for (const PlainCase& c : cases) {
    EXPECT_EQ(notation::format_with_su(c.value, c.su, {notation::SuRule::rule_of_19, c.decimals}),
              c.want)
        << c.value << " " << c.su;
  }
}

TEST(SuNotation, ValueNotFinite) {
  EXPECT_EQ(notation::format_with_su(nan, 0.01), "nan");
  EXPECT_EQ(notation::format_with_su(inf, 0.01), "inf");
  EXPECT_EQ(notation::format_with_su(-inf, 0.0, {notation::SuRule::rule_of_19, 2}), "-inf");
  EXPECT_EQ(notation::format_fixed(nan, 2), "nan");
  EXPECT_EQ(notation::format_shortest(-inf), "-inf");
}

// The extremes of a double stay positional and exact; out-of-range decimal counts are clamped.
TEST(SuNotation, ExtremesOfADouble) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(notation::format_shortest(smallest), "0." + std::string(323, '0') + "5");
  EXPECT_EQ(notation::format_with_su(1.0, smallest), "1." + std::string(324, '0') + "(5)");
  const std::string largest = notation::format_shortest(std::numeric_limits<double>::max());
  EXPECT_EQ(largest.size(), 309u);
  EXPECT_EQ(largest.substr(0, 17), "17976931348623157");
  EXPECT_EQ(notation::format_fixed(1.5, std::numeric_limits<int>::max()),
            "1.5" + std::string(399, '0'));
  EXPECT_EQ(notation::format_fixed(1.5, std::numeric_limits<int>::min()), "0");
}

// A float rounds from its own shortest digits, the ones a card gave, not from its double.
TEST(SuNotation, FloatsFromTheirOwnDigits) {
  EXPECT_EQ(notation::format_with_su(38.1885f, 0.001f, {notation::SuRule::rule_of_9, std::nullopt}),
            "38.189(1)");
  EXPECT_EQ(notation::format_with_su(static_cast<double>(38.1885f), 0.001,
                                     {notation::SuRule::rule_of_9, std::nullopt}),
            "38.188(1)");
  EXPECT_EQ(notation::format_with_su(1.54056f, 0.0001f), "1.54056(10)");
  EXPECT_EQ(notation::format_with_su(0.1f, 0.0f), "0.1");
  EXPECT_EQ(notation::format_shortest(0.1f), "0.1");
  EXPECT_EQ(notation::format_shortest(1e-5f), "0.00001");
  EXPECT_EQ(notation::format_shortest(-0.0f), "0");
  EXPECT_EQ(notation::format_shortest(std::numeric_limits<float>::infinity()), "inf");
}

}  // namespace
}  // namespace latfit
