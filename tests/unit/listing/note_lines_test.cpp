// The screen channel's lines for the notes of the checked functions.
#include "listing/note_lines.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "listing/sections.hpp"
#include "records/channel.hpp"

namespace latfit::listing {
namespace {

// Also used negated below, to show that the sign of a NaN is not printed.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(NoteLine, EachFunctionAndOutcome) {
  using enum numeric::CheckedFunction;
  const struct {
    numeric::Note note;
    const char* want;
  } cases[] = {
      {{square_root, -1.0f, "Q-OBS FOR D-OBS", 5},
       " SQRT ERROR: ARGUMENT -1.000000E+00 IS NEGATIVE, RESULT SET TO UNDEFINED (Q-OBS FOR "
       "D-OBS, REFLECTION 5)\r\n"},
      {{square_root, -1.0e-8f, "e.s.d. of tensor element 11", 0},
       " SQRT ERROR: ARGUMENT -1.000000E-08 IS NEGATIVE, RESULT SET TO UNDEFINED (e.s.d. of "
       "tensor element 11)\r\n"},
      {{square_root, kNaN, "e.s.d. of cell edge 1", 0},
       " SQRT ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (e.s.d. of cell edge "
       "1)\r\n"},
      {{square_root, -kNaN, "x", 0},
       " SQRT ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (x)\r\n"},
      {{square_root, kInf, "WIDENED VARIANCE OF G11", 0},
       " SQRT ERROR: ARGUMENT INF IS INFINITE, RESULT SET TO INFINITY (WIDENED VARIANCE OF "
       "G11)\r\n"},
      {{square_root, -std::numeric_limits<float>::max(), "", 0},
       " SQRT ERROR: ARGUMENT -3.402823E+38 IS NEGATIVE, RESULT SET TO UNDEFINED\r\n"},
      {{arcsine, 1.5406f, "SIN THETA-CALC FOR 2THETA-CALC", 200},
       " ASIN ERROR: ARGUMENT 1.540600E+00 IS BEYOND +-1, RESULT SET TO PI/2 (SIN THETA-CALC "
       "FOR 2THETA-CALC, REFLECTION 200)\r\n"},
      {{arcsine, -2.0f, "", 3},  // no origin, so no reflection either
       " ASIN ERROR: ARGUMENT -2.000000E+00 IS BEYOND +-1, RESULT SET TO -PI/2\r\n"},
      {{arcsine, kNaN, "SIN THETA-CALC FOR 2THETA-CALC", 1},
       " ASIN ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (SIN THETA-CALC FOR "
       "2THETA-CALC, REFLECTION 1)\r\n"},
      {{arc_cosine, 1.5f, "cell angle 12", 0},
       " ACOS ERROR: ARGUMENT 1.500000E+00 IS BEYOND +-1, RESULT SET TO 0 (cell angle 12)\r\n"},
      {{arc_cosine, -1.5f, "cell angle 13", 0},
       " ACOS ERROR: ARGUMENT -1.500000E+00 IS BEYOND +-1, RESULT SET TO PI (cell angle 13)\r\n"},
      {{arc_cosine, kNaN, "cell angle 23", 0},
       " ACOS ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (cell angle 23)\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(note_line(c.note), c.want);
}

TEST(NoteWriter, WritesEachNoteOnceUpToThePointGiven) {
  const numeric::Notes notes = {{numeric::CheckedFunction::square_root, -1.0f, "a", 0},
                                {numeric::CheckedFunction::arcsine, 2.0f, "b", 0},
                                {numeric::CheckedFunction::arc_cosine, 2.0f, "c", 0}};
  records::StringChannel screen;
  NoteWriter writer(notes, screen);
  writer.write_up_to(1);
  EXPECT_EQ(screen.text, note_line(notes[0]));
  writer.write_up_to(1);
  writer.write_up_to(0);
  EXPECT_EQ(screen.text, note_line(notes[0]));
  writer.write_up_to(10);  // no further than the notes go
  EXPECT_EQ(screen.text, note_line(notes[0]) + note_line(notes[1]) + note_line(notes[2]));
  writer.write_all();
  EXPECT_EQ(screen.text, note_line(notes[0]) + note_line(notes[1]) + note_line(notes[2]));
}

}  // namespace
}  // namespace latfit::listing
