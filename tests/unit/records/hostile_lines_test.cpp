// Lines the line reader must survive: endless ones, with or without CR LF at the cut.
#include <gtest/gtest.h>

#include <algorithm>  // for min
#include <string>

#include "records/failure.hpp"
#include "records/line_reader.hpp"

namespace latfit::records {
namespace {

TEST(HostileInput, AnEndlessLineKeepsItsFirstMebibyteAndTheNextLineIsIntact) {
  std::string text(3 << 20, 'x');
  text[0] = 'A';
  text += "\r\nNEXT\r\n";
  TextSource in(text);
  LineReader lines("T.KVI", in);
  const auto first = lines.next();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->size(), std::size_t{1} << 20);
  EXPECT_EQ(first->front(), 'A');
  EXPECT_EQ(lines.next(), "NEXT");
  EXPECT_EQ(lines.line_number(), 2);
  EXPECT_FALSE(lines.next());
}

TEST(HostileInput, ACarriageReturnAtTheCutStillEndsTheLine) {
  // The CR LF straddles the point where the line's bytes begin to be dropped.
  for (const std::size_t length : {(std::size_t{1} << 20) - 1, std::size_t{1} << 20,
                                   (std::size_t{1} << 20) + 1, std::size_t{3} << 18}) {
    TextSource in(std::string(length, 'y') + "\r\nZ\r\n");
    LineReader lines("T.KVI", in);
    const auto first = lines.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), std::min(length, std::size_t{1} << 20));
    EXPECT_EQ(lines.next(), "Z") << length;
  }
}

TEST(HostileInput, AnEndlessLineWithLineFeedsOnlyIsNamedAsSuch) {
  std::string text;
  while (text.size() < (3u << 20)) text += "  1   2   3  17.5\n";
  TextSource in(text);
  LineReader lines("T.KVI", in);
  try {
    lines.next();
    FAIL() << "no failure";
  } catch (const FileLayerError& failure) {
    EXPECT_STREQ(failure.what(), "T.KVI, line 1: the file's lines end in LF only, not CR LF");
  }
}

}  // namespace
}  // namespace latfit::records
