// CIF numbers with their s.u.: each part the double nearest the decimal written, which the
// compiler's own reading of the same literal gives independently.
#include "cif_syntax/number.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace latfit::cif_syntax {
namespace {

TEST(ParseNumber, ValueAndSuInUnitsOfTheLastDigit) {
  const struct {
    const char* text;
    double value;
    std::optional<double> su;
  } cases[] = {
      {"5.64014(10)", 5.64014, 0.00010},
      {"1.2e-3(4)", 1.2e-3, 4e-4},
      {"2.5E+1(12)", 25.0, 12.0},
      {"1e2(5)", 100.0, 500.0},
      {"120(3)", 120.0, 3.0},
      {"-0.0486(16)", -0.0486, 0.0016},
      {"+2", 2.0, std::nullopt},
      {".5(1)", 0.5, 0.1},
      {"5.(2)", 5.0, 2.0},
      {"90", 90.0, std::nullopt},
      {"0.177301(3)", 0.177301, 0.000003},
      {"1.0(0)", 1.0, 0.0},
      {"-0", -0.0, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto number = parse_number(c.text);
    ASSERT_TRUE(number) << c.text;
    EXPECT_EQ(number->value, c.value) << c.text;
    EXPECT_EQ(number->su, c.su) << c.text;
  }
}

TEST(ParseNumber, AnythingElseIsNoNumber) {
  for (const char* text :
       {"",      "-",     "+",       ".",      "e5",     "1e",  "1e+",  "1(2",  "1()",
        "1(2)3", "1(-2)", "1(2)(3)", "abc",    "1.2.3",  "nan", "inf",  "0x10", " 1",
        "1 ",    "1,5",   "1e400",   "1e-400", "1(2e5)", "--1", "1e2.5"})
    EXPECT_FALSE(parse_number(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace latfit::cif_syntax
