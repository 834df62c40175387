/*
 * Checks, byte for byte, what a terminal receives when a Console changes. Operations such as
 * LOCATE, RAMT and cls change cells, and the attached AnsiRenderer then writes the difference to a
 * StringOutput, which the tests compare with literal escape sequences. Drawing happens just
 * between begin and end, and the first operation after begin draws the whole screen. LOCATE and
 * RAMT count columns and rows from 0, column first, while the sequences count from 1, row first.
 * The last test checks the table that turns CP437 bytes into UTF-8.
 */
#include "console/ansi_renderer.hpp"

#include <gtest/gtest.h>

#include <string>

#include "text/cp437.hpp"

namespace latfit::console {
namespace {

// A console shown by a renderer on a string, already past its first full draw.
struct Shown {
  // Calling begin draws no cells, so cls is there to bring on the first full draw, whose bytes are
  // then dropped.
  explicit Shown(TerminalSize size = {}) : renderer(out, size) {
    console.set_renderer(&renderer);
    renderer.begin();
    console.cls();
    out.text.clear();
  }
  // Emptying the output here lets each check see just what was written since the one before.
  std::string take() {
    std::string text = out.text;
    out.text.clear();
    return text;
  }
  // The renderer is built on out and the console points to the renderer, so out has to be declared
  // before the renderer.
  StringOutput out;
  Console console;
  AnsiRenderer renderer;
};

TEST(AnsiRenderer, FirstFlushDrawsTheWholeScreenOnce) {
  StringOutput out;
  Console console;
  AnsiRenderer renderer(out);
  console.set_renderer(&renderer);
  console.cls();
  EXPECT_EQ(out.text, "") << "nothing is drawn before begin";
  renderer.begin();
  EXPECT_EQ(out.text, "\x1b[?1049h");
  out.text.clear();
  console.cls();
  std::string want;
  for (int row = 1; row <= 25; ++row) {
    want += "\x1b[" + std::to_string(row) + ";1H";
    // The attribute stays selected from row to row, so grey on black is sent once for all 25 rows.
    if (row == 1) want += "\x1b[0;37;40m";
    want += std::string(80, ' ');
  }
  want += "\x1b[1;1H";
  EXPECT_EQ(out.text, want);
}

TEST(AnsiRenderer, RedrawsOnlyTheChangedCells) {
  Shown shown;
  shown.console.LOCATE(3, 2, 12, "AB", 2);
  EXPECT_EQ(shown.take(), "\x1b[3;4H\x1b[0;91;40mAB\x1b[3;6H");
  // The same text again changes no cell and leaves the cursor where it is.
  shown.console.LOCATE(3, 2, 12, "AB", 2);
  EXPECT_EQ(shown.take(), "");
  // One changed cell between unchanged ones; the attribute is still selected.
  shown.console.LOCATE(2, 2, 12, "xABy", 4);
  // The text covers terminal columns 3 to 6 of row 3. A and B already stand in 4 and 5, so x and y
  // are sent with a jump between them, and the cursor ends in column 7.
  EXPECT_EQ(shown.take(), "\x1b[3;3Hx\x1b[3;6Hy\x1b[3;7H");
  // A cursor move alone is shown too.
  int status = 0;
  // Unlike LOCATE, putcur takes the row first and counts from 1, so 10, 20 appears unchanged in
  // the sequence.
  shown.console.putcur(10, 20, 0, status);
  EXPECT_EQ(shown.take(), "\x1b[10;20H");
}

TEST(AnsiRenderer, OneOperationIsOneBatchOfChanges) {
  Shown shown;
  // The frame spans terminal columns 11 to 14 and rows 6 to 8. Its inside does not change, so the
  // middle row is two separate cells, and the cursor is placed once, at the end.
  shown.console.RAMT(10, 5, 13, 7, 10);
  EXPECT_EQ(shown.take(),
            "\x1b[6;11H\x1b[0;92;40m╔══╗"
            "\x1b[7;11H║\x1b[7;14H║"
            "\x1b[8;11H╚══╝"
            "\x1b[8;15H");
}

TEST(AnsiRenderer, MapsThePaletteAndBlinkToSgr) {
  struct Case {
    int colour;  // as LOCATE takes it
    const char* sgr;
  };
  // The PC palette has blue as 1 and red as 4, SGR the reverse, so 1 becomes 34 and 4 becomes 31.
  // Adding 100 gives blinking, and a negative number gives black on that background. Colour 7 is
  // left out because it is already selected after cls and would send no attribute.
  const Case cases[] = {
      {0, "0;30;40"},  {1, "0;34;40"},  {2, "0;32;40"},  {3, "0;36;40"},     {4, "0;31;40"},
      {5, "0;35;40"},  {6, "0;33;40"},  {8, "0;90;40"},  {9, "0;94;40"},     {11, "0;96;40"},
      {13, "0;95;40"}, {14, "0;93;40"}, {15, "0;97;40"}, {110, "0;92;40;5"}, {-1, "0;30;44"},
      {-4, "0;30;41"}, {-6, "0;30;43"}, {-7, "0;30;47"},
  };
  for (const Case& c : cases) {
    Shown shown;
    shown.console.LOCATE(0, 0, c.colour, "#", 1);
    EXPECT_EQ(shown.take(), std::string("\x1b[1;1H\x1b[") + c.sgr + "m#\x1b[1;2H") << c.colour;
  }
}

TEST(AnsiRenderer, DrawsOnlyWhatFitsOnASmallTerminal) {
  Shown shown(TerminalSize{3, 20});
  shown.console.LOCATE(17, 0, 7, "VWXYZ", 5);
  // Columns 20 and on are not drawn, and the cursor beyond the edge is not followed.
  EXPECT_EQ(shown.take(), "\x1b[1;18HVWX");
  // Row 3 is the fourth line, one below this terminal, so not even a cursor move is sent.
  shown.console.LOCATE(0, 3, 7, "below", 5);
  EXPECT_EQ(shown.take(), "");
  shown.console.LOCATE(0, 2, 7, "in", 2);
  EXPECT_EQ(shown.take(), "\x1b[3;1Hin\x1b[3;3H");
}

TEST(AnsiRenderer, FirstDrawOfASmallTerminalStopsAtItsEdges) {
  StringOutput out;
  Console console;
  AnsiRenderer renderer(out, TerminalSize{2, 5});
  console.set_renderer(&renderer);
  renderer.begin();
  console.RAMT(0, 0, 79, 24, 10);
  EXPECT_EQ(out.text,
            "\x1b[?1049h"
            "\x1b[1;1H\x1b[0;92;40m╔════"
            "\x1b[2;1H║\x1b[0;37;40m    "
            "\x1b[1;1H");
}

TEST(AnsiRenderer, BellAndEndGiveTheTerminalBack) {
  Shown shown;
  shown.console.beepit();
  EXPECT_EQ(shown.take(), "\a");
  shown.renderer.end();
  // The attributes are reset and the screen cleared before the switch back to the normal screen.
  EXPECT_EQ(shown.take(), "\x1b[0m\x1b[2J\x1b[?1049l");
  shown.renderer.end();
  shown.console.LOCATE(0, 0, 7, "after", 5);
  shown.console.beepit();
  EXPECT_EQ(shown.take(), "") << "the normal screen gets neither cells nor bell";
}

TEST(AnsiRenderer, BeginAgainRedrawsEverything) {
  Shown shown;
  shown.renderer.end();
  shown.renderer.begin();
  shown.take();
  // One cell changes, yet all 25 rows come again, and the attribute too, since begin must not rely
  // on what was sent before end. The x also leaves the cursor in column 2, so its own sequence is
  // not counted among the row starts below.
  shown.console.LOCATE(0, 0, 7, "x", 1);
  const std::string drawn = shown.take();
  EXPECT_EQ(drawn.substr(0, 17), "\x1b[1;1H\x1b[0;37;40mx");
  int rows = 0;
  for (auto at = drawn.find(";1H"); at != std::string::npos; at = drawn.find(";1H", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 25);
  EXPECT_EQ(drawn.substr(drawn.size() - 6), "\x1b[1;2H");
}

TEST(AnsiRenderer, RedrawAfterAStopShowsWhatTheTerminalShowedAndLeavesItAsTheNextFlushExpects) {
  Shown stopped;
  stopped.console.LOCATE(3, 2, 12, "RED", 3);  // the last drawing attribute is not the grey
  stopped.take();                              // of the screen's last cell
  // The caller provides the buffer, and redraw returns the number of bytes it wrote there.
  std::string redrawn(64 * 1024, '\0');
  redrawn.resize(stopped.renderer.redraw(redrawn.data(), redrawn.size()));

  // What a terminal that never stopped would get: every cell, and the cursor where it was.
  StringOutput out;
  Console console = stopped.console;
  AnsiRenderer fresh(out);
  console.set_renderer(&fresh);
  fresh.begin();
  // The copied console already shows this text, but a first operation after begin draws
  // everything, so fresh sends the full screen.
  console.LOCATE(3, 2, 12, "RED", 3);
  const Console::Cursor cursor = console.cursor();
  const std::string park =
      "\x1b[" + std::to_string(cursor.row + 1) + ";" + std::to_string(cursor.column + 1) + "H";
  ASSERT_TRUE(out.text.ends_with(park));
  // The full draw ends in the grey of the last cell. Red must be selected again before the cursor
  // is placed, because the next flush takes it as still selected and would send no attribute for
  // it.
  EXPECT_EQ(redrawn, out.text.substr(0, out.text.size() - park.size()) + "\x1b[0;91;40m" + park);

  // A small buffer takes what fits; a screen not shown gets nothing.
  char small[10];
  // The cut may fall inside a sequence: the first 8 bytes open the alternate screen and the other
  // 2 begin the next sequence.
  EXPECT_EQ(stopped.renderer.redraw(small, sizeof small), sizeof small);
  EXPECT_EQ(std::string(small, sizeof small), redrawn.substr(0, sizeof small));
  stopped.renderer.end();
  EXPECT_EQ(stopped.renderer.redraw(small, sizeof small), 0u);
}

TEST(AnsiRenderer, NoScreenIsDrawnOnADumbTerminalOrWithoutItsType) {
  // The cast gives the list a common type, which a bare nullptr among string literals would not.
  for (const char* term : {static_cast<const char*>(nullptr), "", "dumb"})
    EXPECT_EQ(drawing_terminal_size(0, term), std::nullopt) << (term ? term : "unset");
}

TEST(Cp437, ShowsTheFrameBlockAndOtherCharactersInUnicode) {
  struct Case {
    std::uint8_t byte;
    const char* utf8;
  };
  // Control bytes show as a blank, so an 0x1B held in a cell cannot start a sequence on the
  // terminal.
  const Case cases[] = {
      {0xC9, "╔"}, {0xBB, "╗"}, {0xC8, "╚"}, {0xBC, "╝"},      {0xCD, "═"}, {0xBA, "║"},
      {0xDB, "█"}, {0xDC, "▄"}, {0xDF, "▀"}, {0x80, "Ç"},      {0x9E, "₧"}, {0xB0, "░"},
      {0xE1, "ß"}, {0xE6, "µ"}, {0xFE, "■"}, {0xFF, "\u00A0"}, {0x7F, "⌂"}, {'A', "A"},
      {' ', " "},  {'~', "~"},  {0x00, " "}, {0x01, " "},      {0x1B, " "}, {0x1F, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(text::glyph_utf8(c.byte), c.utf8) << int{c.byte};
}

}  // namespace
}  // namespace latfit::console
