/*
 * Drives a Console through its cursor, text, scroll, frame and clear operations and reads the
 * result back with cell() and cursor(), so no display is needed. The operations that return a
 * status are checked with tables in which several arguments are often bad at once, so the status
 * shows which test comes first. Several tests start from fill_screen, whose known letters and
 * attribute tell moved, blanked and untouched cells apart. putcur and scroll count positions from
 * 1, while LOCATE, RAMT, cell() and Cursor count from 0; LOCATE and RAMT also take the column
 * before the row.
 */
#include "console/console.hpp"

#include <gtest/gtest.h>

#include <string>

#include "console/renderer.hpp"

namespace latfit::console {
namespace {

// The characters of `count` cells from (row, column) onwards, on one row.
std::string text_at(const Console& console, int row, int column, int count) {
  std::string text;
  // The column is not wrapped, so the range must end within the row. Text that runs over a row's
  // end takes a second call for the next row.
  for (int c = column; c < column + count; ++c) {
    text += static_cast<char>(console.cell(row, c).character);
  }
  return text;
}

// Every cell of the screen gets a character of its own, so moves and blanks show.
void fill_screen(Console& console) {
  int status = 0;
  for (int row = 0; row < Console::ROWS; ++row) {
    // Row 0 is all 'A' and row 24 all 'Y': a letter tells which row a cell came from, not which
    // column.
    const std::string line(static_cast<std::size_t>(console.columns()),
                           static_cast<char>('A' + row));
    console.putcur(row + 1, 1, 0, status);
    // In the text modes foreground 2 on background 1 gives attribute 0x12 (1 * 16 + 2), the value
    // later tests expect in untouched cells.
    console.wchars(0, line, console.columns(), 2, 1, 0, status);
  }
}

// Compares cells and cursor of the default page only; a change on another page would not show.
bool same_screen(const Console& a, const Console& b) {
  for (int row = 0; row < Console::ROWS; ++row) {
    for (int column = 0; column < Console::MAX_COLUMNS; ++column) {
      if (a.cell(row, column) != b.cell(row, column)) return false;
    }
  }
  return a.cursor() == b.cursor();
}

// From 0 to 15 the code is the foreground. Adding 100 sets the blink bit: 112 is 12 with blink,
// 0x0C + 0x80 = 0x8C. A negative code is a background under foreground 0: -7 gives 7 * 16 = 0x70.
// The last case is the smallest int, which has no positive counterpart and so cannot simply be
// negated.
TEST(Locate, DecodesTheColourCode) {
  struct Case {
    int colour;
    bool written;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {7, true, 0x07},   {10, true, 0x0A},  {12, true, 0x0C},
      {0, true, 0x00},   {112, true, 0x8C},  // foreground 12, blink
      {-7, true, 0x70},                      // black on light grey
      {100, true, 0x80}, {-1, true, 0x10},  {16, false, 0},
      {116, false, 0},   {-8, false, 0},    {-2147483647 - 1, false, 0},
  };
  for (const Case& c : cases) {
    Console console;
    console.LOCATE(4, 3, c.colour, "Q", 1);
    // A refused colour leaves the cell as a new console has it.
    const Cell want = c.written ? Cell{'Q', c.attribute} : Cell{};
    EXPECT_EQ(console.cell(3, 4), want) << "colour " << c.colour;
    // The cursor is placed whether or not the text can be written.
    EXPECT_EQ(console.cursor(), (Console::Cursor{3, c.written ? 5 : 4})) << c.colour;
  }
}

TEST(Locate, WrapsToTheNextRowAndFromTheBottomRightToTheTopLeft) {
  Console console;
  // Columns 75 to 79 take five characters; the other five start row 4 and leave the cursor at
  // column 5.
  console.LOCATE(75, 3, 7, "ABCDEFGHIJ", 10);
  EXPECT_EQ(text_at(console, 3, 75, 5), "ABCDE");
  EXPECT_EQ(text_at(console, 4, 0, 5), "FGHIJ");
  EXPECT_EQ(console.cursor(), (Console::Cursor{4, 5}));

  fill_screen(console);
  // Only columns 78 and 79 are left on the last row, so 'Z' lands in (0, 0).
  console.LOCATE(78, 24, 7, "XYZ", 3);
  EXPECT_EQ(text_at(console, 24, 78, 2), "XY");
  EXPECT_EQ(console.cell(0, 0), (Cell{'Z', 7}));
  EXPECT_EQ(console.cursor(), (Console::Cursor{0, 1}));
  // The screen does not scroll.
  EXPECT_EQ(text_at(console, 23, 0, 3), "XXX");
  // After a scroll by one row this would read "CCC", and row 23 would no longer hold its own 'X'.
  EXPECT_EQ(text_at(console, 1, 0, 3), "BBB");
}

TEST(Locate, WritesOnlyTheCountedCharactersAndNeverPastTheText) {
  Console console;
  console.LOCATE(0, 0, 7, "ABCDEF", 3);
  EXPECT_EQ(text_at(console, 0, 0, 6), "ABC   ");
  // The count of 58 exceeds the two characters given, so the text's end stops the write and the
  // cursor moves by two, not 58.
  console.LOCATE(0, 1, 7, "AB", 58);
  EXPECT_EQ(text_at(console, 1, 0, 4), "AB  ");
  EXPECT_EQ(console.cursor(), (Console::Cursor{1, 2}));
}

// Status 2 covers page and mode, status 1 the position. Row 26, column 81 on page 8 gives 2, so
// the page is tested first. The number of pages depends on the mode: page 7 passes in mode 7 and
// page 3 in mode 14, but mode 4 refuses page 1. Mode 131 is refused although its low seven bits
// are 3, a mode that passes.
TEST(Putcur, ChecksPageAndModeBeforePosition) {
  struct Case {
    int mode, row, column, page, status;
  };
  const Case cases[] = {
      {3, 1, 1, 0, 0},
      {3, 25, 80, 0, 0},
      {3, 26, 1, 0, 1},
      {3, 1, 81, 0, 1},
      {3, 0, 1, 0, 1},
      {3, 1, 0, 0, 1},
      {3, 1, 1, 8, 2},
      {3, 1, 1, -1, 2},
      {3, 26, 81, 8, 2},
      {7, 1, 1, 7, 0},
      {4, 1, 1, 1, 2},
      {6, 1, 1, 1, 2},
      {10, 1, 1, 0, 2},
      {14, 1, 1, 3, 0},
      {14, 1, 1, 4, 2},
      {15, 1, 1, 2, 2},
      {128, 1, 1, 0, 2},
      {131, 1, 1, 0, 2},
      {3, -2147483647 - 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    Console console(c.mode);
    // No case expects -1, so a call that left the status unset would fail the comparison.
    int status = -1;
    console.putcur(c.row, c.column, c.page, status);
    EXPECT_EQ(status, c.status) << c.mode << " " << c.row << " " << c.column << " " << c.page;
    if (c.status == 0) {
      EXPECT_EQ(console.cursor(c.page), (Console::Cursor{c.row - 1, c.column - 1}));
    }
  }
}

TEST(Putcur, FailureLeavesTheCursorWhereItWas) {
  Console console;
  int status = -1;
  console.putcur(5, 9, 0, status);
  // One position has a bad row and the other a bad column, each with a valid partner, so storing
  // the valid half alone would show.
  for (const auto& [row, column] : {std::pair{26, 1}, std::pair{1, 81}}) {
    console.putcur(row, column, 0, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(console.cursor(), (Console::Cursor{4, 8}));
  }
  // Each page has a cursor of its own.
  console.putcur(2, 2, 3, status);
  EXPECT_EQ(console.cursor(3), (Console::Cursor{1, 1}));
  EXPECT_EQ(console.cursor(0), (Console::Cursor{4, 8}));
}

TEST(Putcur, TakesTheColumnLimitFromTheDisplay) {
  // The mode is the one that accepts column 80 elsewhere; here the width of 40 passed to the
  // constructor sets the limit.
  Console console(3, 40);
  int status = -1;
  console.putcur(1, 41, 0, status);
  EXPECT_EQ(status, 1);
  console.putcur(1, 40, 0, status);
  EXPECT_EQ(status, 0);
}

TEST(Scroll, TestsInOrderAndDoesNothingOnFailure) {
  struct Case {
    int direction, lines, top, left, bottom, right, status;
  };
  // The tests run in this order: direction 0, negative lines, top, left, bottom, right, bottom
  // above top, lines beyond the window's height, right before left. Status 1 stands for both line
  // tests. Rows 1 to 10 are ten high, so 11 lines fail with 1, while 10 lines pass that test and
  // reach status 7.
  const Case cases[] = {
      {0, -5, 0, 0, 99, 99, 0},  // direction 0 comes first: done, nothing to do
      {1, -1, 0, 0, 99, 99, 1},  {1, 0, 0, 0, 99, 99, 2},
      {-1, 0, 26, 0, 99, 99, 2}, {1, 0, 1, 0, 99, 99, 3},
      {1, 0, 1, 81, 99, 99, 3},  {1, 0, 1, 1, 26, 99, 4},
      {1, 0, 1, 1, 0, 0, 4},     {1, 0, 1, 1, 25, 81, 5},
      {1, 0, 1, 1, 25, 0, 5},    {1, 0, 5, 1, 4, 80, 6},
      {1, 9, 5, 10, 4, 1, 6},  // bottom above top before height
      {1, 30, 1, 1, 10, 80, 1},  {-1, 11, 1, 1, 10, 80, 1},
      {1, 11, 1, 10, 10, 1, 1},  // height before right left of left
      {1, 0, 1, 10, 10, 9, 7},   {1, 10, 1, 10, 10, 9, 7},
  };
  for (const Case& c : cases) {
    // Both consoles get the same fill, so the comparison also catches a cursor moved by a refused
    // scroll.
    Console console, untouched;
    fill_screen(console);
    fill_screen(untouched);
    int status = -1;
    console.scroll(c.direction, c.lines, c.top, c.left, c.bottom, c.right, 0x4E, status);
    EXPECT_EQ(status, c.status) << c.direction << " " << c.lines << " " << c.top << " " << c.left
                                << " " << c.bottom << " " << c.right;
    EXPECT_TRUE(same_screen(console, untouched));
  }
}

TEST(Scroll, MovesTheWindowRowsAndBlanksTheFreedOnes) {
  // Window rows 3-6, columns 3-5 (1-based) of a screen whose rows read A, B, C, ...
  struct Case {
    // Only the sign of the direction counts: positive moves rows up, negative down, and 5 or -2
    // act as 1 or -1. Zero lines blank the whole window, as does a count equal to its height of 4.
    int direction, lines;
    const char* rows;  // the window's column 2 (0-based) after the scroll, rows 2-5
  };
  const Case cases[] = {
      {1, 1, "DEF "},  {1, 3, "F   "},  {1, 4, "    "},  {5, 0, "    "},
      {-1, 1, " CDE"}, {-2, 2, "  CD"}, {-1, 0, "    "},
  };
  for (const Case& c : cases) {
    Console console;
    fill_screen(console);
    int status = -1;
    // The window starts out as C, D, E, F. Up by 3 leaves only F, moved from row 5 to row 2; the
    // three rows below it are blanked with attribute 0x1F.
    console.scroll(c.direction, c.lines, 3, 3, 6, 5, 0x1F, status);
    ASSERT_EQ(status, 0);
    std::string column;
    for (int row = 2; row <= 5; ++row) {
      column += static_cast<char>(console.cell(row, 2).character);
      const bool blank = console.cell(row, 2).character == ' ';
      // The letter is read at the window's left edge and the attribute at its right edge, so both
      // ends of the row are covered. Moved cells keep their own 0x12.
      EXPECT_EQ(console.cell(row, 4).attribute, blank ? 0x1F : 0x12);
      // Columns either side of the window stay as they were.
      EXPECT_EQ(console.cell(row, 1), (Cell{static_cast<std::uint8_t>('A' + row), 0x12}));
      EXPECT_EQ(console.cell(row, 5), (Cell{static_cast<std::uint8_t>('A' + row), 0x12}));
    }
    EXPECT_EQ(column, c.rows) << c.direction << " " << c.lines;
    // These are the rows directly above and below the window.
    EXPECT_EQ(text_at(console, 1, 2, 3), "BBB");
    EXPECT_EQ(text_at(console, 6, 2, 3), "GGG");
  }
}

// Status 1 is a bad page or mode, 2 a bad foreground, 3 a bad background. A count of 0 ends the
// call with status 0 before the colours are looked at. In the text modes the attribute is
// background * 16 + foreground, plus 0x80 for blink: 15 on 7 gives 0x7F. Mode 4 takes foregrounds
// up to 3 and mode 6 only 0 and 1.
TEST(Wchars, ChecksPageCountColoursAndBackgroundInOrder) {
  struct Case {
    int mode, page, count, foreground, background, blink, status;
    Cell cell;  // what (0, 0) holds afterwards
  };
  const Cell blank{};
  const Case cases[] = {
      {3, 0, 1, 15, 7, 0, 0, {'W', 0x7F}},
      {3, 0, 1, 12, 0, 1, 0, {'W', 0x8C}},
      {3, 0, 1, 16, 0, 0, 2, blank},
      {3, 0, 1, -1, 0, 0, 2, blank},
      {3, 0, 1, 7, 8, 0, 3, blank},
      {3, 0, 1, 7, -1, 0, 3, blank},
      {3, 8, 1, 7, 0, 0, 1, blank},
      {3, 8, 0, 16, 8, 0, 1, blank},       // the page is tested first
      {3, 0, 0, 16, 8, 0, 0, blank},       // then the count
      {3, 0, 1, 16, 8, 0, 2, blank},       // then the foreground
      {4, 0, 1, 3, 9, 1, 0, {'W', 0x83}},  // background ignored outside the text modes
      {4, 0, 1, 4, 0, 0, 2, blank},
      {6, 0, 1, 1, 0, 0, 0, {'W', 0x01}},
      {6, 0, 1, 0, 5, 0, 0, {' ', 0x00}},  // foreground 0 in mode 6 writes blanks
      {6, 0, 1, 2, 0, 0, 2, blank},
      {6, 1, 1, 1, 0, 0, 1, blank},
      {9, 0, 1, 1, 0, 0, 1, blank},
      {130, 0, 1, 1, 0, 0, 1, blank},
  };
  for (const Case& c : cases) {
    Console console(c.mode);
    int status = -1;
    console.wchars(c.page, "W", c.count, c.foreground, c.background, c.blink, status);
    EXPECT_EQ(status, c.status) << c.mode << " " << c.page << " " << c.count << " " << c.foreground
                                << " " << c.background;
    EXPECT_EQ(console.cell(0, 0), c.cell) << c.mode << " " << c.foreground;
  }
}

TEST(Wchars, WritesOnTheGivenPageOnly) {
  Console console;
  int status = -1;
  // Position (3, 3) counted from 1 is cell (2, 2); two characters later the cursor of page 2
  // stands at column 4, while page 0 keeps its blank cells and home cursor.
  console.putcur(3, 3, 2, status);
  console.wchars(2, "PQ", 2, 7, 0, 0, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(console.cell(2, 2, 2), (Cell{'P', 7}));
  EXPECT_EQ(console.cell(2, 3, 2), (Cell{'Q', 7}));
  EXPECT_EQ(console.cursor(2), (Console::Cursor{2, 4}));
  EXPECT_EQ(console.cell(2, 2), Cell{});
  EXPECT_EQ(console.cursor(), (Console::Cursor{0, 0}));
}

TEST(Ramt, EdgesOnlyWhenTopAndBottomAreOneApart) {
  Console console;
  fill_screen(console);
  // Columns 10 to 20 make eleven cells: two corners and nine edge characters. With the bottom row
  // directly below the top there is no inside to blank.
  console.RAMT(10, 5, 20, 6, 12);
  EXPECT_EQ(text_at(console, 5, 10, 11), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(text_at(console, 6, 10, 11), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  for (int column = 10; column <= 20; ++column) {
    EXPECT_EQ(console.cell(5, column).attribute, 0x0C);
    EXPECT_EQ(console.cell(6, column).attribute, 0x0C);
  }
  // No side bars anywhere, and nothing outside the frame touched.
  EXPECT_EQ(text_at(console, 4, 9, 13), std::string(13, 'E'));
  EXPECT_EQ(text_at(console, 7, 9, 13), std::string(13, 'H'));
  EXPECT_EQ(console.cell(5, 9), (Cell{'F', 0x12}));
  EXPECT_EQ(console.cell(6, 21), (Cell{'G', 0x12}));
}

TEST(Ramt, BlanksTheInsideInLightGrey) {
  Console console;
  fill_screen(console);
  console.RAMT(2, 1, 6, 4, 14);
  // The literal is split because a hex escape takes in all the hex digits that follow: "\xBBB"
  // would be one escape, too large for a char. The rows starting with C, D and E need the same
  // split.
  EXPECT_EQ(text_at(console, 1, 1, 7),
            "B\xC9\xCD\xCD\xCD\xBB"
            "B");
  EXPECT_EQ(text_at(console, 2, 1, 7),
            "C\xBA   \xBA"
            "C");
  EXPECT_EQ(text_at(console, 3, 1, 7),
            "D\xBA   \xBA"
            "D");
  EXPECT_EQ(text_at(console, 4, 1, 7),
            "E\xC8\xCD\xCD\xCD\xBC"
            "E");
  EXPECT_EQ(console.cell(2, 2).attribute, 0x0E);
  EXPECT_EQ(console.cell(3, 4), (Cell{' ', 7}));
  // The bottom edge is written last and ends at column 6, which leaves the cursor one cell to its
  // right.
  EXPECT_EQ(console.cursor(), (Console::Cursor{4, 7}));
}

TEST(Ramt, FramesTheWholeScreen) {
  Console console;
  fill_screen(console);
  console.RAMT(0, 0, 79, 24, 10);
  for (int row = 0; row < Console::ROWS; ++row) {
    for (int column = 0; column < Console::MAX_COLUMNS; ++column) {
      const bool edge = row == 0 || row == 24, bar = column == 0 || column == 79;
      std::uint8_t want = ' ';
      // Corners are both edge and bar, so they have to be picked out before either plain case.
      if (edge && bar) {
        want = row == 0 ? (column == 0 ? 0xC9 : 0xBB) : (column == 0 ? 0xC8 : 0xBC);
      } else if (edge) {
        want = 0xCD;
      } else if (bar) {
        want = 0xBA;
      }
      const std::uint8_t attribute = edge || bar ? 0x0A : 0x07;
      EXPECT_EQ(console.cell(row, column), (Cell{want, attribute})) << row << " " << column;
    }
  }
  // The bottom edge ends in the bottom right corner, so the cursor wraps to the top left.
  EXPECT_EQ(console.cursor(), (Console::Cursor{0, 0}));
}

TEST(Cls, BlanksEveryCellAndHomesTheCursor) {
  // The text modes clear to attribute 7, modes 4 and 13 to 0.
  for (const auto& [mode, attribute] :
       {std::pair{3, 7}, std::pair{7, 7}, std::pair{0, 7}, std::pair{4, 0}, std::pair{13, 0}}) {
    Console console(mode);
    fill_screen(console);
    // In mode 3 this leaves blinking cells and a cursor away from home, so a clear that missed
    // either would show.
    console.LOCATE(30, 12, 112, "TEXT", 4);
    console.cls();
    for (int row = 0; row < Console::ROWS; ++row) {
      for (int column = 0; column < Console::MAX_COLUMNS; ++column) {
        // ASSERT ends the test at the first wrong cell instead of reporting up to 2000 of them.
        ASSERT_EQ(console.cell(row, column), (Cell{' ', static_cast<std::uint8_t>(attribute)}))
            << "mode " << mode << " at " << row << " " << column;
      }
    }
    EXPECT_EQ(console.cursor(), (Console::Cursor{0, 0}));
  }
}

// The first `length` characters of the pattern are written n times, cut off at the destination's
// end: 5 times "ab" would be ten characters, but only eight fit. A count or length of zero or less
// writes nothing.
TEST(Filstg, RepeatsThePatternFromTheStart) {
  struct Case {
    int n;
    const char* pattern;
    int length;
    const char* want;  // the 8-character destination afterwards
  };
  const Case cases[] = {
      {3, "ab", 2, "ababab.."},  {1, "xyz", 3, "xyz....."}, {2, "xyz", 1, "xx......"},
      {0, "ab", 2, "........"},  {-1, "ab", 2, "........"}, {3, "ab", 0, "........"},
      {3, "ab", -2, "........"}, {5, "ab", 2, "abababab"},  // never past the destination
      {2, "a", 3, "a  a  .."},  // a pattern shorter than its length is blank-filled
  };
  for (const Case& c : cases) {
    // The dots mark positions that filstg did not write.
    std::string destination(8, '.');
    filstg(destination, c.n, c.pattern, c.length);
    EXPECT_EQ(destination, c.want) << c.n << " " << c.pattern << " " << c.length;
  }
}

struct CountingRenderer : Renderer {
  void flush(const Console&) override { ++flushes; }
  void bell() override { ++bells; }
  int flushes = 0, bells = 0;
};

TEST(Console, TellsTheRendererOncePerOperation) {
  Console console;
  CountingRenderer renderer;
  // The console gets a pointer to a local object, which has to stay alive while operations run.
  console.set_renderer(&renderer);
  console.cls();
  // A frame is made of several edges and bars but still counts as one flush.
  console.RAMT(0, 0, 79, 24, 10);
  console.LOCATE(11, 5, 7, "Program", 7);
  EXPECT_EQ(renderer.flushes, 3);
  int status = 0;
  // Moving the cursor flushes too, although no cell changes.
  console.putcur(1, 1, 0, status);
  console.scroll(1, 0, 1, 1, 25, 80, 7, status);
  console.wchars(0, "x", 1, 7, 0, 0, status);
  EXPECT_EQ(renderer.flushes, 6);
  // A beep rings the bell and also flushes once.
  console.beepit();
  EXPECT_EQ(renderer.bells, 1);
  EXPECT_EQ(renderer.flushes, 7);
  EXPECT_EQ(console.beeps(), 1);
}

}  // namespace
}  // namespace latfit::console
