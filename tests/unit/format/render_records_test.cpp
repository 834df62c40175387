// Whole statements: records, literal texts, slashes, repeats, the stop and reversion rules,
// and the program's own descriptions.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "format/compiled_format.hpp"
#include "format/format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"

namespace latfit::format {
namespace {

using records::Channel;

using namespace std::string_literals;
using namespace literals;  // for _fmt

// The width matches what 33A4 writes: 33 words of 4 characters are 132 columns.
const std::string kDashes(132, '-');

// Byte 0x2d is '-', so a word is four dashes whichever end its characters are taken from.
std::vector<Item> dash_words() {
  return std::vector<Item>(33, Item{Word{0x2d2d2d2d}});
}

// Takes the items as a span, for tests whose items are stored in an array or vector.
std::string run(const char* description, std::span<const Item> items) {
  return render(Format(description), items);
}

// I4 sets 250 to the right as " 250", after the blank of 1X. The number 12345 needs five columns,
// so the field is filled with four asterisks and the text behind it stays in its column. One
// Format serves both calls, so rendering must not use it up.
TEST(RenderRecords, CountLineAndAsteriskedCount) {
  const Format format("(1X,I4,17H REFLECTIONS READ)");
  EXPECT_EQ(render(format, {250}), "  250 REFLECTIONS READ\r\n");
  EXPECT_EQ(render(format, {12345}), " **** REFLECTIONS READ\r\n");
}

// 1X and 1H followed by a blank both put an ordinary blank in the first column, and without them
// the record starts with its first data character. The first column is not treated as printer
// control. The 33 words use up the items, yet the slash and the text after it are still carried
// out.
TEST(RenderRecords, RulesOfDashWordsAndFirstColumn) {
  const std::vector<Item> dashes = dash_words();
  EXPECT_EQ(run("(1X,33A4/1X,10HNORMAL END)", dashes), " " + kDashes + "\r\n NORMAL END\r\n");
  EXPECT_EQ(run("(1H ,33A4/20HRECIPROCAL ELEMENTS.)", dashes),
            " " + kDashes + "\r\nRECIPROCAL ELEMENTS.\r\n");
  EXPECT_EQ(run("(33A4/16HDIRECT ELEMENTS.)", dashes), kDashes + "\r\nDIRECT ELEMENTS.\r\n");
}

// A slash ends the current record, and the end of the statement ends one more. So () gives one
// empty record, (//) gives three, and a slash at the end of a description leaves an empty record
// behind the text.
TEST(RenderRecords, SlashesMakeEmptyRecords) {
  EXPECT_EQ(
      render(Format("(/' error of fit     ',4X,F10.4/' nr. degrees of freedom',I4)"), {0.5f, 7}),
      "\r\n error of fit             0.5000\r\n nr. degrees of freedom   7\r\n");
  EXPECT_EQ(render(Format("(1X,'2-THETA(TRUE) = 2-THETA(OBS) - CORR, CORR = ',F7.3/)"), {0.0174f}),
            " 2-THETA(TRUE) = 2-THETA(OBS) - CORR, CORR =   0.017\r\n\r\n");
  EXPECT_EQ(render(Format("()"), {}), "\r\n");
  EXPECT_EQ(render(Format("(//)"), {}), "\r\n\r\n\r\n");
}

TEST(RenderRecords, TrailingBlanksAreKept) {
  EXPECT_EQ(render(Format("(1X,I2,3X)"), {12}), " 12   \r\n");
  EXPECT_EQ(render(Format("(1X,'2-THETA corrected by  ',F7.3,', New value    = ',F7.3,' STOPNI ')"),
                   {-0.0174f, 0.25f}),
            " 2-THETA corrected by   -0.017, New value    =   0.250 STOPNI \r\n");
  // On output A80 sets a shorter text to the right, with 80 - 11 = 69 blanks before it. Reading
  // the same title under A80 puts the blanks after it.
  const std::string title = "SHORT TITLE";
  const std::string out = render(Format("(A80)"), {std::string_view(title.data(), title.size())});
  EXPECT_EQ(out, std::string(69, ' ') + title + "\r\n");
}

// Output ends at the first data element that has no item, and the record so far is still written.
// In (1X,2I3,5H MORE) one item fills the first I3, and the repeat stops before MORE. A description
// without data elements runs to its end.
TEST(RenderRecords, ProcessingStopsAtADataElementWithoutItem) {
  // Literal text after the last data element still appears; the next data element stops.
  EXPECT_EQ(render(Format("(1X,I4,5H READ,I4,5HAFTER)"), {250}), "  250 READ\r\n");
  EXPECT_EQ(render(Format("(1X,2I3,5H MORE)"), {1}), "   1\r\n");
  EXPECT_EQ(render(Format("(1X,I4,3HABC)"), {}), " \r\n");
  EXPECT_EQ(render(Format("(1X,43HINVALID SYMMETRY INDICATOR, JOB TERMINATED.)"), {}),
            " INVALID SYMMETRY INDICATOR, JOB TERMINATED.\r\n");
}

TEST(RenderRecords, ReversionToTheLastOuterList) {
  const std::array<Item, 7> seven{1, 2, 3, 4, 5, 6, 7};
  // The first record uses the whole description for 1, 2 and 3. Later records repeat just
  // 2(1X,I3), so they hold two numbers and do not begin with I2 again.
  EXPECT_EQ(run("(1X,I2,2(1X,I3))", seven), "  1   2   3\r\n   4   5\r\n   6   7\r\n");
  // With no inner list to go back to, the whole description is repeated.
  EXPECT_EQ(run("(I2)", std::span(seven).first(3)), " 1\r\n 2\r\n 3\r\n");
  // The list at the outermost level is taken again, not the inner one, with its repeat.
  const std::array<Item, 12> twelve{1, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3};
  // The first pass takes 1 + 2 * (1 + 3) + 1 = 10 items. The remaining 2 and 3 go through
  // 2(I1,3(I1)) and form the second record.
  EXPECT_EQ(run("(I1,2(I1,3(I1)),I1)", twelve), "1234567891\r\n23\r\n");
}

// Two apostrophes inside a quoted text stand for one, whereas an H text keeps both because it goes
// by count. The value 2.25 is exact in binary, so F5.1 meets a true tie and gives the even digit,
// 2.2. In "2 H  " the blank before H is skipped, while the two after it are the text.
TEST(RenderRecords, LiteralsRepeatsAndCase) {
  EXPECT_EQ(render(Format("('it''s',1H')"), {}), "it's'\r\n");
  EXPECT_EQ(render(Format("('e.s.d\"s',2H'')"), {}), "e.s.d\"s''\r\n");
  EXPECT_EQ(render(Format("(1x,a4,i3,f5.1,e10.2)"), {Word{0x44434241}, 7, 2.25f, 100.0f}),
            " ABCD  7  2.2  0.10E+03\r\n");
  EXPECT_EQ(render(Format(" ( 3I2 , 2 ( 1X , F4.1 ) )"), {1, 2, 3, 0.5f, -0.5f}),
            " 1 2 3  0.5 -0.5\r\n");
  // H counts its characters: blanks, commas, parentheses and slashes included.
  EXPECT_EQ(render(Format("(1H ,3H,/),1H()"), {}), " ,/)(\r\n");
  // Blanks and tabs between elements are ignored, never those of a text.
  EXPECT_EQ(render(Format("(\t1X ,\t' a\tb ' , 2 H  )"), {}), "  a\tb   \r\n");
}

// The lowest byte of 0x44434241 is 0x41, 'A'. A field wider than the word is padded on the left,
// and a narrower one keeps the first characters, so A2 gives AB.
TEST(RenderRecords, AWordHoldsItsCharactersLowestByteFirst) {
  EXPECT_EQ(render(Format("(A4)"), {Word{0x44434241}}), "ABCD\r\n");
  EXPECT_EQ(render(Format("(A6)"), {Word{0x44434241}}), "  ABCD\r\n");
  EXPECT_EQ(render(Format("(A2)"), {Word{0x44434241}}), "AB\r\n");
  EXPECT_EQ(render(Format("(A)"), {Word{0x44434241}}), "ABCD\r\n");
}

// "0.100000E+01" takes 12 of the 13 columns, which leaves one for a minus sign. The digits start
// right after the point, so 2.5e-5 appears as 0.250000E-04.
TEST(RenderRecords, NegativeAndPositiveExponentFieldsSideBySide) {
  EXPECT_EQ(render(Format("(6(1X,E13.6))"), {1.0f, -1.0f, 2.5e-5f, -2.5e-5f, 0.0f, 1e10f}),
            "  0.100000E+01 -0.100000E+01  0.250000E-04 -0.250000E-04  0.000000E+00  "
            "0.100000E+11\r\n");
}

// Thirteen items fit exactly: the -2 for I2 and two rows of six reals. No slash precedes the
// closing 44H text, so it follows the last number directly on the same record.
TEST(RenderProgramDescriptions, MetricTensorHeading) {
  const Format format(
      "(1X,90HMETRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, "
      "23 IN A**,I2/6(1X,E13.6)/6(1X,E13.6),44HVARIANCE-COVARIANCE AND CORRELATION MATRICES)");
  const std::string out = render(
      format, {-2, 0.1f, 0.1f, 0.2f, 0.0f, 0.0f, -0.003f, 1e-5f, 1e-5f, 2e-5f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ(out,
            " METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, "
            "23 IN A**-2\r\n"
            "  0.100000E+00  0.100000E+00  0.200000E+00  0.000000E+00  0.000000E+00 "
            "-0.300000E-02\r\n"
            "  0.100000E-04  0.100000E-04  0.200000E-04  0.000000E+00  0.000000E+00  "
            "0.000000E+00VARIANCE-COVARIANCE AND CORRELATION MATRICES\r\n");
}

// The blank after 71H belongs to the counted text and is what indents the second record. Two reals
// go to the first record and six to the second.
TEST(RenderProgramDescriptions, ZeroChangeAndCorrelations) {
  const Format format(
      "(1X,46H2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF,F7.3,3H TO,F7.3,8H DEGREES/71H THE "
      "CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC TENSOR ARE,6F7.3)");
  EXPECT_EQ(render(format, {-0.0123f, 0.0456f, 0.5f, -0.25f, 0.0f, 0.0f, 0.0f, 1.0f}),
            " 2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF -0.012 TO  0.046 DEGREES\r\n"
            " THE CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC TENSOR ARE  0.500 "
            "-0.250  0.000  0.000  0.000  1.000\r\n");
}

// The sequence ',' in the middle is the end of one quoted text, a separating comma and the start
// of the next, so no comma is printed there and the two neighbouring blanks meet.
TEST(RenderProgramDescriptions, VectorsWithQuotedTexts) {
  const Format format(
      "(/'Vectors  -- A, B, C, ALPHA, BETA, GAMMA ',' and  their  e.s.d\"s  '/6F12.5/6F12.5)");
  EXPECT_EQ(render(format, {5.0f, 5.0f, 7.5f, 90.0f, 90.0f, 120.0f, 0.001f, 0.001f, 0.002f, 0.0f,
                            0.0f, 0.0f}),
            "\r\nVectors  -- A, B, C, ALPHA, BETA, GAMMA  and  their  e.s.d\"s  \r\n"
            "     5.00000     5.00000     7.50000    90.00000    90.00000   120.00000\r\n"
            "     0.00100     0.00100     0.00200     0.00000     0.00000     0.00000\r\n");
}

// Parentheses, slashes and commas within the 97 counted characters are plain text, and the last
// ')' alone closes the description. A slash set between commas works like a bare one and makes no
// extra record.
TEST(RenderProgramDescriptions, TextsWithParenthesesSlashesAndCommas) {
  EXPECT_EQ(render(Format("(1X,97HCORRECTION TO Q-VALUE PROPORTIONAL TO (4/(LAMBDA**2))*SIN(2-"
                          "THETA)**2 TO BE REFINED. (ICORR = -1))"),
                   {}),
            " CORRECTION TO Q-VALUE PROPORTIONAL TO (4/(LAMBDA**2))*SIN(2-THETA)**2 TO BE "
            "REFINED. (ICORR = -1)\r\n");
  EXPECT_EQ(render(Format("(1H ,'average 2theta dif.   ',F10.5,/,' average 1(d*d) dif.   ',"
                          "F10.5)"),
                   {0.0123f, -0.00042f}),
            " average 2theta dif.      0.01230\r\n average 1(d*d) dif.     -0.00042\r\n");
}

// F4.0 still writes the decimal point, so 1 appears as "  1." in four columns. The last two
// descriptions also serve as the reading layouts for the control and reflection cards in
// read_fields_test.cpp, so the columns here must agree with those.
TEST(RenderProgramDescriptions, TableRowAndControlCardLayouts) {
  EXPECT_EQ(render(Format("(3I5,6(2X,F11.3),2F11.3)"),
                   {1, -1, 0, 30.9696f, 30.95f, 30.97f, 0.0196f, 0.03f, 0.65f, 2.884f, 2.885f}),
            "    1   -1    0       30.970       30.950       30.970        0.020        0.030"
            "        0.650      2.884      2.885\r\n");
  EXPECT_EQ(render(Format("(2I5,3F10.5)"), {-1, 5, 1.54056f, 0.0f, 0.0f}),
            "   -1    5   1.54056   0.00000   0.00000\r\n");
  EXPECT_EQ(render(Format("(15X,3F4.0,3F10.6)"), {1.0f, 1.0f, 0.0f, 25.125f, 0.0f, 1.5406f}),
            "                 1.  1.  0. 25.125000  0.000000  1.540600\r\n");
}

TEST(WriteStatements, EachStatementReachesTheChannelInOnePiece) {
  // Counts the pieces a channel is given.
  struct Pieces : Channel {
    // The text is copied out of the view, so the stored pieces do not depend on how long the
    // writer keeps its memory.
    void put(std::string_view records) override { pieces.emplace_back(records); }
    std::vector<std::string> pieces;
  } channel;
  const std::string long_text(3000, 'z');  // longer than the writer's block
  const std::vector<Item> counts(400, Item{7});
  write(channel, "(1X,I4)"_fmt, {250});
  write(channel, "(1X,A)"_fmt, {std::string_view(long_text)});
  write(channel, "(1X,20I5)"_fmt, counts);
  // The write throws, and the count below shows that not even the leading blank of 1X had reached
  // the channel.
  EXPECT_THROW(write(channel, "(1X,I4)"_fmt, {1.5f}), std::invalid_argument);
  // ASSERT ends the test here if a piece is missing, before the indexing below would go past the
  // end.
  ASSERT_EQ(channel.pieces.size(), 3U) << "a statement that fails gives the channel nothing";
  EXPECT_EQ(channel.pieces[0], "  250\r\n");
  EXPECT_EQ(channel.pieces[1], " " + long_text + "\r\n");
  EXPECT_EQ(channel.pieces[2], render(Format("(1X,20I5)"), counts));
  // 400 items at 20 to a record make 20 records, and a record is 1 blank, 20 * 5 columns and 2
  // line-end bytes, 103 in total.
  EXPECT_EQ(channel.pieces[2].size(), 20U * 103U);
}

// Items are numbered from 1 in the message. In the second case the description holds no data
// element, so repeating it would never use up the item; that has to be an error and not an endless
// loop.
TEST(RenderErrors, ItemsThatDoNotFitTheDescription) {
  try {
    (void)render(Format("(1X,I4)"), {1.5f});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "format description \"(1X,I4)\": item 1 is a real, which I4 cannot write");
  }
  try {
    (void)render(Format("(1X,'NO DATA')"), {1});
    FAIL();
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(),
                 "format description \"(1X,'NO DATA')\": 1 items left over and no data element "
                 "to take them");
  }
}

}  // namespace
}  // namespace latfit::format
