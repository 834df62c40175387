// Lines the line reader must survive: endless ones, a line past its limit, LF line ends.
#include <gtest/gtest.h>

#include <algorithm>  // for min
#include <string>

#include "records/failure.hpp"
#include "records/line_reader.hpp"

namespace latfit::records {
namespace {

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

}  // namespace
}  // namespace latfit::records
