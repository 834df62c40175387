/*
 * Checks that dump_utf8 turns the screen's bytes into UTF-8 text, one newline-ended line for each
 * row, as wide as the display.
 */
#include "console/screen_dump.hpp"

#include <gtest/gtest.h>

#include <string>

namespace latfit::console {
namespace {

// Takes a string because a box glyph is several bytes in UTF-8.
std::string repeat(const std::string& glyph, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += glyph;
  return text;
}

TEST(DumpUtf8, ShowsAFramedScreenAsTwentyFiveLines) {
  Console console;
  console.cls();
  console.RAMT(0, 0, 79, 24, 10);
  console.LOCATE(11, 5, 7, "Program \xDB\xDC\xDF", 11);

  std::string want = "╔" + repeat("═", 78) + "╗\n";
  for (int row = 1; row <= 23; ++row) {
    if (row == 5) {
      // Between the bars lie 10 + 11 + 57 = 78 columns.
      want += "║" + std::string(10, ' ') + "Program █▄▀" + std::string(57, ' ') + "║\n";
    } else {
      want += "║" + std::string(78, ' ') + "║\n";
    }
  }
  want += "╚" + repeat("═", 78) + "╝\n";
  EXPECT_EQ(dump_utf8(console), want);
}

TEST(DumpUtf8, FollowsTheDisplayWidth) {
  Console console(3, 4);
  console.LOCATE(0, 24, 7, "abcd", 4);
  const std::string dump = dump_utf8(console);
  // Each of the 25 lines has four characters and a newline.
  EXPECT_EQ(dump.size(), 25u * 5u);
  EXPECT_EQ(dump.substr(dump.size() - 10), "    \nabcd\n");
}

}  // namespace
}  // namespace latfit::console
