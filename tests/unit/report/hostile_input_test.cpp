// Input the program must survive: descriptions that unroll to huge records, endless lines,
// control bytes in a bad field, numbers beyond the integer and float ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "report/failure.hpp"
#include "report/format.hpp"
#include "report/line_reader.hpp"

namespace latfit::report {
namespace {

// The failure report of reading `line` under `description` into one target, or "" when the
// read succeeds.
template <class T>
std::string read_failure(const std::string& description, const std::string& line, T& value) {
  TextSource in(line + "\r\n");
  LineReader lines("T.KVI", in);
  const Format format(description);
  try {
    read(lines, format, {&value}, false);
  } catch (const FileLayerError& failure) {
    return failure.what();
  }
  return "";
}

TEST(HostileInput, NestedRepeatsThatUnrollBeyondAMillionPositionsAreRejected) {
  // Found by fuzzing: each count is within bounds, their product asked for a record of some
  // six hundred million blanks.
  EXPECT_THROW(Format("(1212(0505015X),1F7.4)"), std::invalid_argument);
  EXPECT_THROW(Format("(1000(1000(1000X)))"), std::invalid_argument);
  EXPECT_THROW(Format("(2(500001X))"), std::invalid_argument);
  EXPECT_THROW(Format("(1000000(I2))"), std::invalid_argument);
  EXPECT_NO_THROW(Format("(1000000X)"));
  EXPECT_NO_THROW(Format("(2(500000X))"));
  EXPECT_NO_THROW(Format("(1000(1000(/)))"));
  EXPECT_EQ(render(Format("(2(3(2X)),I2)"), {7}), std::string(12, ' ') + " 7\r\n");
}

TEST(HostileInput, ALineOfMoreThanAMebibyteBeforeItsEndIsAFailureThatNamesIt) {
  // Lengths about the limit, with the CR LF on either side of a chunk's edge; a line that
  // never ends (as /dev/zero gives) fails as soon as it is past the limit.
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  const struct {
    std::string line_end;
    std::size_t length;
    bool read;
  } cases[] = {
      {"\r\n", kMiB - 1, true}, {"\r\n", kMiB, true},         {"\r\n", kMiB + 1, false},
      {"\r\n", 3 << 18, true},  {"\r\n", 3 * kMiB, false},    {"", 3 * kMiB, false},
      {"\r", 3 * kMiB, false},  {"\r\r\r\n", kMiB - 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.length) + " bytes");
    TextSource in("FIRST\r\n" + std::string(c.length, '\0') + c.line_end + "NEXT\r\n");
    LineReader lines("T.KVI", in);
    EXPECT_EQ(lines.next(), "FIRST");
    if (c.read) {
      const auto second = lines.next();
      ASSERT_TRUE(second);
      EXPECT_EQ(second->size(), c.length + c.line_end.size() - 2);
      EXPECT_EQ(lines.next(), "NEXT");
      continue;
    }
    try {
      lines.next();
      ADD_FAILURE() << "no failure";
    } catch (const FileLayerError& failure) {
      EXPECT_STREQ(failure.what(), "T.KVI, line 2: the line is longer than 1048576 bytes");
    }
  }
}

TEST(HostileInput, AnEndlessLineWithLineFeedsOnlyIsNamedAsSuch) {
  std::string lf_lines;
  while (lf_lines.size() < (3u << 20)) lf_lines += "  1   2   3  17.5\n";
  for (const auto& [text, message] :
       {std::pair{lf_lines, "T.KVI, line 1: the file's lines end in LF only, not CR LF"},
        std::pair{"T\r\n" + lf_lines + "\r\n",
                  "T.KVI, line 2: the lines from here on end in LF only, not CR LF"}}) {
    TextSource in(text);
    LineReader lines("T.KVI", in);
    try {
      while (lines.next()) {
      }
      ADD_FAILURE() << "no failure";
    } catch (const FileLayerError& failure) {
      EXPECT_STREQ(failure.what(), message);
    }
  }
}

TEST(HostileInput, ControlBytesInABadFieldAreQuotedAsHexAndTheReportIsWhole) {
  float real = 0.0f;
  // A NUL used to cut the failure report short at the byte.
  EXPECT_EQ(read_failure("(F10.5)", std::string(" 1.5\0\x1B[2J", 9), real),
            "T.KVI, line 1, columns 1-10: \"1.5\\x00\\x1B[2J\" is not a number (F10.5)");
  EXPECT_EQ(read_failure("(F10.5)", "1.5\r4", real),
            "T.KVI, line 1, columns 1-10: \"1.5\\x0D4\" is not a number (F10.5)");
  std::int32_t integer = 0;
  EXPECT_EQ(read_failure("(I5)", "\xDB\x31", integer),
            "T.KVI, line 1, columns 1-5: \"\\xDB1\" is not an integer (I5)");
}

TEST(HostileInput, IntegersBeyondThirtyTwoBitsAreAFailure) {
  std::int32_t value = 0;
  EXPECT_EQ(read_failure("(I12)", "  2147483647", value), "");
  EXPECT_EQ(value, 2147483647);
  EXPECT_EQ(read_failure("(I12)", " -2147483648", value), "");
  EXPECT_EQ(value, std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(
      read_failure("(I12)", "  2147483648", value),
      "T.KVI, line 1, columns 1-12: \"2147483648\" is outside the 32-bit integer range (I12)");
  EXPECT_NE(read_failure("(I40)", "-99999999999999999999999999999999999999", value), "");
  EXPECT_NE(read_failure("(I5)", "    -", value), "");  // a sign with no digit after it
  EXPECT_NE(read_failure("(I5)", "  + 1", value), "");
}

TEST(HostileInput, ExponentsBeyondTheFloatRangeReadAsInfinityOrZero) {
  float value = 0.0f;
  EXPECT_EQ(read_failure("(F10.6)", "     1E+99", value), "");
  EXPECT_EQ(value, std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_failure("(F10.6)", "   -1.0D99", value), "");
  EXPECT_EQ(value, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_failure("(F10.6)", "1E99999999", value), "");
  EXPECT_EQ(value, std::numeric_limits<float>::infinity());
  EXPECT_EQ(read_failure("(F10.6)", "   1.0E-99", value), "");
  EXPECT_EQ(value, 0.0f);
  EXPECT_FALSE(std::signbit(value));
  EXPECT_EQ(read_failure("(F10.6)", "  -1.0E-99", value), "");
  EXPECT_EQ(value, 0.0f);
  EXPECT_EQ(read_failure("(F10.6)", "   1.4E-45", value), "");
  EXPECT_EQ(value, std::numeric_limits<float>::denorm_min());
}

}  // namespace
}  // namespace latfit::report
