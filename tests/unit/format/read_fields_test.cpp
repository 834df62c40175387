// Fields read out of lines under I, F and A, and the wording of the file layer's failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "format/format.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"

namespace latfit::format {
namespace {

using records::FileLayerError;
using records::LineReader;
using records::TextSource;

// Members are initialised in the order they are declared, so stream has to stay ahead of lines,
// whose constructor is given it. The name "TEST.KVI" is the one the expected failure messages
// begin with.
struct Input {
  explicit Input(std::string bytes) : stream(std::move(bytes)), lines("TEST.KVI", stream) {}
  TextSource stream;
  LineReader lines;
};

// Reads a single line through a one-element description. The start value -99 makes a blank or
// missing field provable: a result of 0 must have been stored by read, not left over.
float real_field(const char* element, const std::string& text) {
  Input input(text + "\r\n");
  float x = -99.0f;
  read(input.lines, Format(std::string("(") + element + ")"), {&x}, false);
  return x;
}

// Returns the text of a FileLayerError, or "no failure". The caller supplies the line ends, so an
// empty string stands for a file without lines. A std::invalid_argument, as from a bad description
// or an unsuitable target, passes through and fails the test.
std::string failure_of(const char* description, const std::string& bytes,
                       std::initializer_list<Target> targets) {
  Input input(bytes);
  try {
    read(input.lines, Format(description), targets, false);
  } catch (const FileLayerError& e) {
    return e.what();
  }
  return "no failure";
}

// Without a typed point, the digits are scaled by the decimals of the element: 154 under F10.5 is
// 154 / 100000 = 0.00154. A typed point overrides this. Blanks are dropped, not read as zeros, so
// "1 2 3 4" under F10.2 is 1234 and then 12.34. With an exponent, "15E1" is 15 / 100000 * 10 =
// 0.0015.
TEST(ReadReal, ImpliedDecimalsPointAndExponent) {
  struct {
    const char* element;
    const char* text;
    float want;
  } cases[] = {
      {"F10.5", "   154    ", 0.00154f},
      {"F10.5", "  1.54056 ", 1.54056f},
      {"F10.5", "1.5E-1", 0.15f},
      {"F10.5", "          ", 0.0f},
      {"F10.5", "", 0.0f},
      {"F4.0", "  -1", -1.0f},
      {"F4.0", "1 0 ", 10.0f},
      {"F10.6", "25.125", 25.125f},
      {"F10.6", "\t25.125", 25.125f},
      {"F10.5", "1.5e-1", 0.15f},
      {"F10.5", "1.5D-1", 0.15f},
      {"F10.5", "1.5d-1", 0.15f},
      {"F10.5", "1.5E- 1", 0.15f},
      {"F10.5", "1.5 E 1", 15.0f},
      {"F10.5", "1.5-1", 0.15f},
      {"F10.5", "1.5+1", 15.0f},
      {"F10.5", "15E1", 0.0015f},  // the implied decimals apply before the exponent
      {"F10.5", "+.5", 0.5f},
      {"F10.5", "-5.", -5.0f},
      {"F10.2", "1 2 3 4", 12.34f},
      {"F10.0", "0.1", 0.1f},
      {"F10.0", "16777217", 16777216.0f},  // a tie goes to the even float
      {"F10.0", "16777219", 16777220.0f},
      // Just above and below the half-way point between 1 and the next float.
      {"F12.0", "1.00000006", 1.00000012f},
      {"F12.0", "1.00000005", 1.0f},
      {"F25.0", "0.0000000000000000001", 1e-19f},
      {"F25.0", "1234567890123456789012345", 1.2345679e24f},
      {"F12.0", "3.4028235E38", std::numeric_limits<float>::max()},
      {"F12.0", "1.4E-45", std::numeric_limits<float>::denorm_min()},
      {"F12.0", "1E-50", 0.0f},
  };
  for (const auto& c : cases) {
    // The comparison is exact, so the conversion must give the nearest float and not merely a
    // close one. An intermediate rounding could turn 1.00000006 into 1, or send 16777219, half-way
    // between 16777218 and 16777220, to the wrong neighbour.
    EXPECT_EQ(real_field(c.element, c.text), c.want) << c.element << " \"" << c.text << '"';
  }
  // A real too large for a float becomes infinity with its sign and is not a failure, unlike an
  // integer outside 32 bits. The last case has an eight-digit exponent, which must lead to the
  // same result.
  EXPECT_EQ(real_field("F12.0", "3.5E38"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(real_field("F12.0", "-1E39"), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(real_field("F12.0", "1E99999999"), std::numeric_limits<float>::infinity());
}

// Blanks between and after digits are skipped, so "1 2  " is 12 and not 10200. A blank field and
// an empty line both store 0 over the -99 the target starts with.
TEST(ReadInteger, SignDigitsAndBlanks) {
  struct {
    const char* text;
    std::int32_t want;
  } cases[] = {
      {"  12 ", 12},
      {"1 2  ", 12},
      {"     ", 0},
      {"", 0},
      {"\t12", 12},
      {"+7", 7},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) {
    Input input(std::string(c.text) + "\r\n");
    std::int32_t v = -99;
    // "-2147483648" has 11 characters and needs I11; under I5 the field would end after "-2147".
    // The other texts have at most five characters.
    const char* description = std::string_view(c.text).size() > 5 ? "(I11)" : "(I5)";
    read(input.lines, Format(description), {&v}, false);
    EXPECT_EQ(v, c.want) << '"' << c.text << '"';
  }
}

// The card stops at column 20, where the first F10.5 field ends. The last two reals lie beyond the
// end of the line and read as blank, hence 0. The start value 9 shows that they were stored.
TEST(ReadCards, ControlCardWithMissingTrailingFields) {
  Input input("   -1    5   1.54056\r\n");
  std::int32_t ICORR = 9, ISYM = 9;
  float WAVEL = 9, SWAVEL = 9, ZERO2T = 9;
  EXPECT_EQ(
      read(input.lines, Format("(2I5,3F10.5)"), {&ICORR, &ISYM, &WAVEL, &SWAVEL, &ZERO2T}, false),
      ReadOutcome::done);
  EXPECT_EQ(ICORR, -1);
  EXPECT_EQ(ISYM, 5);
  EXPECT_EQ(WAVEL, 1.54056f);
  EXPECT_EQ(SWAVEL, 0.0f);
  EXPECT_EQ(ZERO2T, 0.0f);
}

// The labels fill columns 1 to 15, the three F4.0 fields 16 to 27 and the three F10.6 fields 28 to
// 57, so the trailing text is outside the description and ignored. The second card is shorter, and
// its missing fields overwrite the previous card's values with 0.
TEST(ReadCards, ReflectionCardsToTheEndOfTheFile) {
  Input input(
      "    1            1   1   0   28.4430   0.0100   1.5406   trailing text\r\n"
      "    2            2   0   0   33.0000\r\n");
  const Format card("(15X,3F4.0,3F10.6)");
  std::array<float, 6> f{};
  const auto targets = [&] {
    return std::array<Target, 6>{&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]};
  };
  EXPECT_EQ(read(input.lines, card, targets(), true), ReadOutcome::done);
  EXPECT_EQ(f, (std::array<float, 6>{1, 1, 0, 28.443f, 0.01f, 1.5406f}));
  EXPECT_EQ(read(input.lines, card, targets(), true), ReadOutcome::done);
  EXPECT_EQ(f, (std::array<float, 6>{2, 0, 0, 33.0f, 0.0f, 0.0f}));
  // The fill makes it visible that reading at the end of the file leaves the targets untouched.
  // With true as the last argument a missing first line is returned as end_of_file; with false, as
  // in FileEndsBeforeANeededLine, it is thrown as a failure.
  f.fill(7);
  EXPECT_EQ(read(input.lines, card, targets(), true), ReadOutcome::end_of_file);
  EXPECT_EQ(f, (std::array<float, 6>{7, 7, 7, 7, 7, 7}));
}

// A comma ends a numeric field before its full width, and the next field starts right after the
// comma. By width alone, the first I5 would take "-1,5," and fail.
TEST(ReadCards, CommaEndsANumericFieldEarly) {
  Input input("-1,5,1.54056,0.01,.5\r\n");
  std::int32_t i1 = 9, i2 = 9;
  float f1 = 9, f2 = 9, f3 = 9;
  read(input.lines, Format("(2I5,3F10.5)"), {&i1, &i2, &f1, &f2, &f3}, false);
  EXPECT_EQ(i1, -1);
  EXPECT_EQ(i2, 5);
  EXPECT_EQ(f1, 1.54056f);
  EXPECT_EQ(f2, 0.01f);
  EXPECT_EQ(f3, 0.5f);

  // In an A field or an X gap the comma is an ordinary character.
  Input text("a,b,c,,12\r\n");
  std::array<char, 5> s{};
  std::int32_t n = 0;
  // A5 takes "a,b,c", 2X passes over the two commas that follow, and I2 finds 12.
  read(text.lines, Format("(A5,2X,I2)"), {std::span<char>(s), &n}, false);
  EXPECT_EQ(std::string_view(s.data(), s.size()), "a,b,c");
  EXPECT_EQ(n, 12);
}

// The target holds four characters. A wider field gives its last four, a narrower one is filled
// with blanks on the right, and A without a width takes the length of the target: after 2X,
// "ABCDEF" gives CDEF.
TEST(ReadText, WidthAgainstLength) {
  struct {
    const char* description;
    const char* line;
    const char* want;
  } cases[] = {
      {"(A4)", "ABCDEF", "ABCD"}, {"(A6)", "ABCDEF", "CDEF"},  // the rightmost four of six columns
      {"(A2)", "ABCDEF", "AB  "}, {"(A4)", "AB", "AB  "},      // a short line reads as blank-filled
      {"(a4)", "", "    "},       {"(2X,A)", "ABCDEF", "CDEF"},
  };
  for (const auto& c : cases) {
    Input input(std::string(c.line) + "\r\n");
    std::array<char, 4> s{};
    read(input.lines, Format(c.description), {std::span<char>(s)}, false);
    EXPECT_EQ(std::string_view(s.data(), s.size()), c.want) << c.description << " " << c.line;
  }
  Input title("SHORT TITLE\r\n");
  std::array<char, 80> t{};
  read(title.lines, Format("(A80)"), {std::span<char>(t)}, false);
  EXPECT_EQ(std::string_view(t.data(), t.size()), "SHORT TITLE" + std::string(69, ' '));
}

// I2 covers the first two columns, and the slash drops the rest of that line, "ignored" included.
// A new read starts on a new line, so c comes from the third one.
TEST(ReadCards, SlashGoesToTheNextLine) {
  Input input("1 ignored\r\n2\r\n3\r\n");
  std::int32_t a = 0, b = 0, c = 0;
  read(input.lines, Format("(I2/I2)"), {&a, &b}, false);
  read(input.lines, Format("(I2)"), {&c}, false);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
}

TEST(ReadFailures, FieldsThatCannotBeRead) {
  std::int32_t i = 0;
  float x = 0;
  std::array<float, 6> f{};
  // The first F10.6 field starts after 15 + 3 * 4 = 27 columns, hence columns 28-37 in the
  // message.
  const std::string card = "                1   1   0   12.3x\r\n";
  EXPECT_EQ(failure_of("(15X,3F4.0,3F10.6)", card, {&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]}),
            "TEST.KVI, line 1, columns 28-37: \"12.3x\" is not a number (F10.6)");
  // A message quotes the field without its outer blanks but keeps the inner ones, and gives the
  // columns the field covered. A one-column field is worded "column 4". In "1x,5" the comma ends
  // the field early, so the range is 1-2 and not 1-10.
  struct {
    const char* description;
    const char* line;
    bool integer;
    const char* want;
  } cases[] = {
      {"(I5)", "-  5 ", true, "TEST.KVI, line 1, columns 1-5: \"-  5\" is not an integer (I5)"},
      {"(I5)", " 1.0", true, "TEST.KVI, line 1, columns 1-5: \"1.0\" is not an integer (I5)"},
      {"(I5)", " 1-2", true, "TEST.KVI, line 1, columns 1-5: \"1-2\" is not an integer (I5)"},
      {"(I5)", "    -", true, "TEST.KVI, line 1, columns 1-5: \"-\" is not an integer (I5)"},
      {"(3X,I1)", "   x", true, "TEST.KVI, line 1, column 4: \"x\" is not an integer (I1)"},
      {"(I12)", " 2147483648", true,
       "TEST.KVI, line 1, columns 1-12: \"2147483648\" is outside the 32-bit integer range (I12)"},
      {"(I12)", "-99999999999", true,
       "TEST.KVI, line 1, columns 1-12: \"-99999999999\" is outside the 32-bit integer range "
       "(I12)"},
      {"(F4.0)", "  - ", false, "TEST.KVI, line 1, columns 1-4: \"-\" is not a number (F4.0)"},
      {"(F4.0)", "  . ", false, "TEST.KVI, line 1, columns 1-4: \".\" is not a number (F4.0)"},
      {"(F4.0)", "  E5", false, "TEST.KVI, line 1, columns 1-4: \"E5\" is not a number (F4.0)"},
      {"(F4.0)", "1.5E", false, "TEST.KVI, line 1, columns 1-4: \"1.5E\" is not a number (F4.0)"},
      {"(F6.0)", "1.2.3", false, "TEST.KVI, line 1, columns 1-6: \"1.2.3\" is not a number (F6.0)"},
      {"(F6.0)", "1.5E+-", false,
       "TEST.KVI, line 1, columns 1-6: \"1.5E+-\" is not a number (F6.0)"},
      {"(F10.5)", "1x,5", false, "TEST.KVI, line 1, columns 1-2: \"1x\" is not a number (F10.5)"},
  };
  for (const auto& c : cases) {
    const std::string line = std::string(c.line) + "\r\n";
    // The target must suit the element. A mismatch is a std::invalid_argument, which failure_of
    // does not catch, so the integer and real cases need separate calls.
    if (c.integer) {
      EXPECT_EQ(failure_of(c.description, line, {&i}), c.want);
    } else {
      EXPECT_EQ(failure_of(c.description, line, {&x, &x}), c.want);
    }
  }
}

TEST(ReadFailures, FileEndsBeforeANeededLine) {
  std::int32_t i = 0, j = 0;
  float x = 0;
  Input input("TITLE\r\n");
  input.lines.next();
  try {
    read(input.lines, Format("(2I5,3F10.5)"), {&i, &j, &x, &x, &x}, false);
    FAIL();
  } catch (const FileLayerError& e) {
    EXPECT_STREQ(e.what(),
                 "TEST.KVI, line 2: the file ends before this line (needed for (2I5,3F10.5))");
  }
  // The first line satisfies the first I2; the slash then asks for a second line that is not
  // there.
  EXPECT_EQ(failure_of("(I2/I2)", "1\r\n", {&i, &j}),
            "TEST.KVI, line 2: the file ends before this line (needed for (I2/I2))");
  // A description needs its first line even when there are no targets to fill.
  EXPECT_EQ(failure_of("(A80)", "", {}),
            "TEST.KVI, line 1: the file ends before this line (needed for (A80))");
  // The 0x1A byte stands on the second line, which (I5) does not reach, so the first line is read
  // as usual.
  EXPECT_EQ(failure_of("(I5)", "1\r\n\x1A\r\n", {&i}), "no failure");
}

TEST(ReadFailures, TargetsThatDoNotFitTheDescription) {
  Input input("12\r\n");
  float x = 0;
  // The text "12" is valid for I2, which leaves the float target as the one fault. It is reported
  // as std::invalid_argument because the mistake lies in the calling code, whereas FileLayerError
  // is for the content of the file.
  EXPECT_THROW(read(input.lines, Format("(I2)"), {&x}, false), std::invalid_argument);
}

}  // namespace
}  // namespace latfit::format
