// Single fields under I, F, E and A, to the character.
#include "fields/output_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>  // for sscanf
#include <limits>
#include <string>
#include <string_view>
#include <utility>  // for pair

#include "fields/blanks.hpp"

namespace latfit::fields {
namespace {

// The width and digit count of an element as a description writes it ("I4", "F7.3", "A").
struct Element {
  char kind = 0;
  // Stays 0 for a bare "A", which stands for a field as long as its text.
  std::int32_t width = 0;
  std::int32_t digits = 0;
};

Element element_of(const char* text) {
  Element e;
  // The scan stops at the first part it cannot match, so "I4" leaves digits at 0 and "A" leaves
  // both numbers at 0.
  std::sscanf(text, "%c%d.%d", &e.kind, &e.width, &e.digits);
  return e;
}

// One field written on its own, into a string of exactly its width.
std::string field(const char* element, float x) {
  const Element e = element_of(element);
  // The '#' filling shows up in a comparison if the renderer leaves a byte of the field unwritten.
  // A kind other than F goes to the exponent form.
  std::string out(static_cast<std::size_t>(e.width), '#');
  (e.kind == 'F' ? put_fixed : put_exponent)(out.data(), e.width, e.digits, x);
  return out;
}
std::string field(const char* element, std::int32_t value) {
  const Element e = element_of(element);
  std::string out(static_cast<std::size_t>(e.width), '#');
  put_integer(out.data(), e.width, value);
  return out;
}
std::string field(const char* element, std::string_view text) {
  const std::int32_t width = element_of(element).width;
  // With no width the string is sized from the text, while the 0 itself is still passed on to
  // put_chars.
  std::string out(width == 0 ? text.size() : static_cast<std::size_t>(width), '#');
  put_chars(out.data(), width, text);
  return out;
}

// The value is a float, so a literal such as 0.35f has already been rounded to binary before any
// field sees it. Expected digits follow that stored value.
struct Case {
  const char* element;
  float x;
  const char* want;
};

void expect_all(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // The message names the element and value, as every failing row would otherwise point to this
    // same line.
    EXPECT_EQ(field(c.element, c.x), c.want) << c.element << " with " << c.x;
  }
}

// The smallest 32-bit integer has no positive counterpart in its type, so its digits cannot come
// from simply negating it. It needs 11 characters, which I11 just holds and I10 does not.
TEST(RenderInteger, RightJustifiedOrAsterisks) {
  struct {
    const char* element;
    std::int32_t value;
    const char* want;
  } cases[] = {
      {"I2", -2, "-2"},
      {"I2", 2, " 2"},
      {"I2", -10, "**"},
      {"I5", 0, "    0"},
      {"I4", 250, " 250"},
      {"I4", 12345, "****"},
      {"I11", std::numeric_limits<std::int32_t>::min(), "-2147483648"},
      {"I10", std::numeric_limits<std::int32_t>::min(), "**********"},
  };
  for (const auto& c : cases) EXPECT_EQ(field(c.element, c.value), c.want) << c.element;
}

// The zero before the point is optional and gives way when space is short, whereas a missing sign
// or digit turns the whole field into asterisks. Rounding comes before the fit is judged:
// -999.9996 becomes -1000.000, nine characters, too many for F8.3.
TEST(RenderFixed, ZeroBeforePointSignAndAsterisks) {
  // A negative value that rounds to zero loses its sign but still has room reserved for it. In
  // F5.3, -0.0004 gives .000, four characters; a zero and a sign would make six, so the zero is
  // dropped, and then the sign too, leaving " .000". The positive value needs only five and keeps
  // its zero.
  expect_all({
      {"F7.3", 0.0174f, "  0.017"},
      {"F7.3", -0.0174f, " -0.017"},
      {"F7.3", -0.0004f, "  0.000"},
      {"F7.3", 0.0006f, "  0.001"},
      {"F11.3", 30.9696f, "     30.970"},
      {"F4.3", 0.5f, ".500"},
      {"F5.3", 123.45f, "*****"},
      {"F5.3", 0.0004f, "0.000"},
      {"F5.3", -0.0004f, " .000"},
      {"F5.3", -0.5f, "-.500"},
      {"F6.3", -0.5f, "-0.500"},
      {"F8.3", 999.9996f, "1000.000"},
      {"F8.3", -999.9996f, "********"},
      {"F7.4", 1.0f, " 1.0000"},
      {"F10.5", 0.0f, "   0.00000"},
      {"F10.5", -0.0f, "   0.00000"},
      {"F6.3", 9.9996f, "10.000"},
      {"F4.0", 2.5f, "  2."},
      {"F4.0", -2.5f, " -2."},
      {"F4.0", 0.4f, "  0."},
      {"F3.0", 0.0f, " 0."},
      {"F2.0", -0.4f, " ."},
  });
}

// A tie goes toward zero, not to the even digit: 0.375 gives 0.37, where rounding half to even
// would give 0.38. Anything beyond the half, however small, rounds up.
TEST(RenderFixed, ExactHalfIsDroppedOnlyWhenExact) {
  expect_all({
      {"F5.2", 0.125f, " 0.12"},  // exactly 0.125
      {"F5.2", 0.375f, " 0.37"},  // exactly 0.375
      {"F5.2", -0.125f, "-0.12"},
      {"F6.3", 0.0625f, " 0.062"},  // exactly 0.0625
      // 0.015 is 0.0149999996...: below the half, whatever a printf would say
      {"F5.2", 0.015f, " 0.01"},
      // 1.005 is 1.00499999523...; 2.675 is 2.6749999523...
      {"F5.2", 1.005f, " 1.00"},
      {"F5.2", 2.675f, " 2.67"},
      // 0.045 is 0.04500000178...: a nonzero digit after the 5 rounds up
      {"F5.2", 0.045f, " 0.05"},
      {"F4.1", 0.25f, " 0.2"},
      {"F4.1", 0.35f, " 0.3"},  // 0.3499999940...
  });
}

// Digits before the point use up the nine. 1234.5677490 has four there, leaving five decimals: it
// rounds to 1234.56775 and the sixth decimal is filled with 0. The limit holds for whole numbers
// too, so 30000001024 keeps 300000010 and ends in two zeros.
TEST(RenderFixed, AtMostNineSignificantDigits) {
  expect_all({
      // 1234.5677490234375: rounded at the ninth digit, the tenth printed as 0
      {"F14.6", 1234.5678f, "   1234.567750"},
      {"F14.6", 9999.999f, "   9999.999020"},  // 9999.9990234375
      {"F12.5", 12345.678f, " 12345.67770"},   // 12345.677734375
      {"F12.5", -12345.678f, "-12345.67770"},
      {"F10.5", 12345.678f, "**********"},
      {"F14.6", 999.999f, "    999.999023"},  // 999.9990234375: exactly nine digits shown
      {"F16.6", 16777216.0f, " 16777216.000000"},
      {"F12.0", 3.0e10f, "30000001000."},  // 30000001024
  });
}

// The mantissa lies between 0.1 and 1, so 1.0 is written 0.1E+01, one power higher than in the
// usual scientific form. As under F, the leading zero is the first thing given up: -.12E+00 fills
// eight characters exactly, while .12E+00 already needs seven and overflows E6.2.
TEST(RenderExponent, MantissaAndTwoDigitExponent) {
  expect_all({
      {"E13.6", 12.3456789f, " 0.123457E+02"},
      {"E13.6", -0.000123f, "-0.123000E-03"},
      {"E13.6", 0.0f, " 0.000000E+00"},
      {"E13.6", -0.0f, " 0.000000E+00"},
      {"E13.6", 1.0f, " 0.100000E+01"},
      {"E13.6", 0.99999994f, " 0.100000E+01"},  // the carry raises the exponent
      {"E13.6", -1.5e-10f, "-0.150000E-09"},
      {"E14.6", 2.5e-5f, "  0.250000E-04"},
      {"E13.6", 3.4028235e38f, " 0.340282E+39"},
      {"E13.6", 1.4e-45f, " 0.140130E-44"},  // the smallest subnormal
      {"E8.1", 0.25f, " 0.2E+00"},           // exact half dropped
      {"E8.1", 0.75f, " 0.7E+00"},
      {"E8.1", 0.35f, " 0.3E+00"},  // 0.3499999940...
      {"E9.2", -0.125f, "-0.12E+00"},
      {"E8.2", -0.125f, "-.12E+00"},  // no room for the 0 beside the sign
      {"E7.2", 0.125f, ".12E+00"},
      {"E6.2", 0.125f, "******"},
      // more than nine mantissa digits: the tenth and later print as 0
      {"E18.11", 1234.5678f, " 0.12345677500E+04"},
  });
}

// The fill character carries the sign of an infinity, but a NaN looks the same whatever its sign
// bit. No digits or point appear, so the digit count has no effect.
TEST(RenderSpecial, InfinitiesAndNaNFillTheField) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  expect_all({
      {"F7.3", inf, "+++++++"},
      {"F7.3", -inf, "-------"},
      {"F7.3", nan, "???????"},
      {"F7.3", -nan, "???????"},
      {"E13.6", inf, "+++++++++++++"},
      {"E13.6", -inf, "-------------"},
      {"E14.6", nan, "??????????????"},
  });
}

TEST(RenderChars, WidthAgainstLength) {
  using namespace std::string_view_literals;
  // Short text is set to the right, with blanks before it; text that is too long keeps its
  // leftmost characters, as the next case shows.
  EXPECT_EQ(field("A6", "AB"sv), "    AB");
  EXPECT_EQ(field("A2", "ABCD"sv), "AB");
  EXPECT_EQ(field("A", "XYZ"sv), "XYZ");
  EXPECT_EQ(field("A80", std::string_view("TITLE ", 6)).size(), 80u);
}

TEST(OutputFields, EachWritesExactlyItsWidth) {
  // Guard bytes on both sides of the field stay as they were; every byte of the field is
  // written, and the end returned is the field's.
  constexpr std::size_t kGuard = 16;
  const std::string guard(kGuard, '#');
  const auto in_guards = [&](std::int32_t width, auto put) {
    std::string buffer(2 * kGuard + static_cast<std::size_t>(width), '#');
    const char* end = put(buffer.data() + kGuard);
    // None of the renderers has a reason to write '#', so the first one found from the start of
    // the field must be the first byte of the rear guard. An earlier one would be a byte left
    // unwritten.
    return buffer.substr(0, kGuard) == guard && buffer.substr(buffer.size() - kGuard) == guard &&
           buffer.find('#', kGuard) == kGuard + static_cast<std::size_t>(width) &&
           end == buffer.data() + kGuard + width;
  };
  using Put = char* (*)(char*, std::int32_t, std::int32_t, float);
  // The fast and the exact renderers share one signature and must both keep to the width, since
  // the caller provides no spare room.
  const std::pair<const char*, Put> reals[] = {{"F", put_fixed},
                                               {"E", put_exponent},
                                               {"exact F", put_fixed_exact},
                                               {"exact E", put_exponent_exact}};
  const float inf = std::numeric_limits<float>::infinity();
  // The narrow widths cannot hold most of these values, so the overflow filling is held to the
  // same bounds as ordinary output.
  for (std::int32_t width = 1; width <= 24; ++width) {
    // Among them are a value with 39 digits before the point, a subnormal, and the two kinds that
    // fill the field without digits.
    for (const float x : {0.0f, -1.5f, 12345.678f, 0.001f, -99999.9f, 1.0e9f, 3.0e38f, -1.0e-40f,
                          inf, std::numeric_limits<float>::quiet_NaN()}) {
      // The last count, 12, goes past the nine significant digits and so covers the zeros added
      // after them.
      for (const std::int32_t digits : {0, 1, 3, 7, 9, 12}) {
        for (const auto& [name, put] : reals) {
          EXPECT_TRUE(in_guards(width, [&](char* out) { return put(out, width, digits, x); }))
              << name << width << "." << digits << " of " << x;
        }
      }
    }
    for (const std::int32_t value :
         {0, 7, -7, 42, -100, 12345678, std::numeric_limits<int>::min()}) {
      EXPECT_TRUE(in_guards(width, [&](char* out) { return put_integer(out, width, value); }))
          << "I" << width << " of " << value;
    }
  }
}

TEST(OutputFields, BlankRunsOfAnyLength) {
  // Starts at 0, where nothing may be written.
  for (std::int32_t n = 0; n <= 40; ++n) {
    std::string buffer(static_cast<std::size_t>(n) + 16, '#');
    put_blanks(buffer.data() + 8, n);
    // Comparing the whole buffer checks the run and the eight guard bytes on either side at once,
    // so a write past either end shows as well as a blank that is missing.
    EXPECT_EQ(buffer, std::string(8, '#') + std::string(static_cast<std::size_t>(n), ' ') +
                          std::string(8, '#'))
        << n;
  }
}

}  // namespace
}  // namespace latfit::fields
