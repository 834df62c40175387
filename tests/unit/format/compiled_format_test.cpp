// Descriptions compiled into the program give the same program, records and fields as the
// run-time parser. A malformed "..."_fmt does not compile at all: the parser's failure path
// is not constexpr, so it cannot be tested here.
#include "format/compiled_format.hpp"

#include <gtest/gtest.h>

#include <algorithm>  // for ranges::equal
#include <array>
#include <vector>

#include "format/format.hpp"
#include "records/byte_source.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"

namespace latfit::format {
namespace {

using records::FileLayerError;
using records::LineReader;
using records::TextSource;

using namespace literals;

// Parsed by the compiler: the program is a constant.
static_assert("(1X,I4,17H REFLECTIONS READ)"_fmt.elements.size() == 4);
static_assert("(1X,I4,17H REFLECTIONS READ)"_fmt.elements[1] ==
              FormatElement{.op = Op::integer, .width = 4});
static_assert(std::string_view("('it''s',1H')"_fmt.literals.data(), 5) == "it's'");
// One program per description, however many places name it.
static_assert(&"(A80)"_fmt == &compiled_format_view<"(A80)">);

std::vector<Item> reals(int n) {
  std::vector<Item> items;
  for (int k = 0; k < n; ++k) items.emplace_back(static_cast<float>(k) * -1.375f + 0.0625f);
  return items;
}

TEST(CompiledFormat, SameProgramAndRecordsAsTheRunTimeParser) {
  const std::vector<Item> full_row = {1,      -2,    3,      28.443f, 28.44f, 28.4412f,
                                      0.003f, 0.01f, -0.12f, 3.1353f, 3.1354f};
  struct {
    FormatView compiled;
    std::vector<Item> items;
  } cases[] = {
      {"(1X,I4,17H REFLECTIONS READ)"_fmt, {250}},
      {"(1X,33A4/1X,10HNORMAL END)"_fmt, std::vector<Item>(33, Item{Word{0x2d2d2d2d}})},
      {"(3I5,6(2X,F11.3),2F11.3)"_fmt, full_row},
      {"(6(1X,E13.6),8X,6F7.4)"_fmt, reals(12)},
      {"(/'Vectors  -- A, B, C, ALPHA, BETA, GAMMA ',' and  their  e.s.d\"s  '/6F12.5/6F12.5)"_fmt,
       reals(12)},
      {"(1X,'2-THETA corrected by  ',F7.3,', New value    = ',F7.3,' STOPNI ')"_fmt,
       {0.0123f, -0.0456f}},
      {"(1H ,'average 2theta dif.   ',F10.5,/,' average 1(d*d) dif.   ',F10.5)"_fmt, reals(2)},
      {"(a40)"_fmt, {std::string_view("SAMPLE")}},
  };
  for (const auto& c : cases) {
    const Format parsed(c.compiled.description);
    const FormatView run_time = parsed;
    EXPECT_TRUE(std::ranges::equal(c.compiled.elements, run_time.elements))
        << c.compiled.description;
    EXPECT_EQ(c.compiled.literals, run_time.literals);
    EXPECT_EQ(render(c.compiled, c.items), render(parsed, c.items));
  }
  EXPECT_EQ(render("(1X,I4,17H REFLECTIONS READ)"_fmt, {250}), "  250 REFLECTIONS READ\r\n");
}

TEST(CompiledFormat, ReadsTheSameFieldsAsTheRunTimeParser) {
  const auto read_card = [](FormatView card, const char* bytes) {
    TextSource stream(bytes);
    LineReader lines("TEST.KVI", stream);
    std::array<float, 6> f{};
    read(lines, card, {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]}, false);
    return f;
  };
  const char* line = "    1            1   1   0   28.4430   0.0100   1.5406\r\n";
  EXPECT_EQ(read_card("(15X,3F4.0,3F10.6)"_fmt, line),
            read_card(Format("(15X,3F4.0,3F10.6)"), line));
  EXPECT_EQ(read_card("(15X,3F4.0,3F10.6)"_fmt, line),
            (std::array<float, 6>{1, 1, 0, 28.443f, 0.01f, 1.5406f}));
  // The view carries the description into the file layer's message.
  try {
    read_card("(15X,3F4.0,3F10.6)"_fmt, "");
    ADD_FAILURE() << "no failure";
  } catch (const FileLayerError& e) {
    EXPECT_STREQ(e.what(),
                 "TEST.KVI, line 1: the file ends before this line (needed for "
                 "(15X,3F4.0,3F10.6))");
  }
}

}  // namespace
}  // namespace latfit::format
