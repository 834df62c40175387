// Lines of a text file: CR LF ends a line, 0x1A or the physical end ends the file.
#include "records/line_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/failure.hpp"

namespace latfit::records {
namespace {

using namespace std::string_literals;

// Every line up to the end of the file; the failure's message when the file layer fails.
std::vector<std::string> lines_of(const std::string& bytes, std::string* failure = nullptr) {
  TextSource in(bytes);
  LineReader reader("TEST.KVI", in);
  std::vector<std::string> lines;
  try {
    while (const auto line = reader.next()) {
      lines.emplace_back(*line);
      EXPECT_EQ(reader.line_number(), static_cast<std::int64_t>(lines.size()));
    }
    EXPECT_FALSE(reader.next().has_value()) << "the end of the file stays the end";
  } catch (const FileLayerError& e) {
    if (failure == nullptr) throw;
    *failure = e.what();
  }
  return lines;
}

using Lines = std::vector<std::string>;

TEST(LineReader, LinesEndAtCarriageReturnLineFeed) {
  EXPECT_EQ(lines_of("TITLE\r\n   -1    5\r\n\r\nLAST\r\n"),
            (Lines{"TITLE", "   -1    5", "", "LAST"}));
  EXPECT_EQ(lines_of(""), Lines{});
  // A CR not followed by LF, and an LF not after a CR, are ordinary characters.
  EXPECT_EQ(lines_of("A\rB\r\nC\nD\r\n\r\r\n"), (Lines{"A\rB", "C\nD", "\r"}));
}

TEST(LineReader, EndOfFileByte) {
  EXPECT_EQ(lines_of("ONE\r\n\x1A"
                     "TWO\r\nTHREE\r\n"),
            Lines{"ONE"});
  EXPECT_EQ(lines_of("\x1A"), Lines{});
  // Only as the first byte of a line; elsewhere it is an ordinary character.
  EXPECT_EQ(lines_of("A\x1A\r\n \x1A\r\n"), (Lines{"A\x1A", " \x1A"}));
}

TEST(LineReader, LastLineWithoutLineEndIsAFailure) {
  std::string failure;
  EXPECT_EQ(lines_of("ONE\r\nTWO", &failure), Lines{"ONE"});
  EXPECT_EQ(failure, "TEST.KVI, line 2: the last line has no CR LF at its end");
  EXPECT_EQ(lines_of("ONE\r\nTWO\r", &failure), Lines{"ONE"});
  EXPECT_EQ(failure, "TEST.KVI, line 2: the last line has no CR LF at its end");
}

TEST(LineReader, FileOfLfLinesIsNamedAsSuch) {
  std::string failure;
  EXPECT_EQ(lines_of("TITLE\n   -1    5\n", &failure), Lines{});
  EXPECT_EQ(failure, "TEST.KVI, line 1: the file's lines end in LF only, not CR LF");
  EXPECT_EQ(lines_of("TITLE\r\nA\nB\n", &failure), Lines{"TITLE"});
  EXPECT_EQ(failure, "TEST.KVI, line 2: the lines from here on end in LF only, not CR LF");
}

TEST(LineReader, CarriageReturnAtTheEdgeOfARead) {
  // Lines ending around the 64 KiB of one read put the CR and the LF in different reads.
  for (std::size_t length = 65530; length < 65540; ++length) {
    const std::string first(length, 'x');
    EXPECT_EQ(lines_of(first + "\r\nNEXT\r\n"), (Lines{first, "NEXT"})) << length;
    EXPECT_EQ(lines_of(first + "\rY\r\n"), (Lines{first + "\rY"})) << length;
  }
}

TEST(LineReader, LongLines) {
  const std::string line(100000, 'a');
  EXPECT_EQ(lines_of(line + "\r\n" + line + "\r\nEND\r\n"), (Lines{line, line, "END"}));
  const std::string longer(1000000, 'b');
  EXPECT_EQ(lines_of("S\r\n" + longer + "\r\n"), (Lines{"S", longer}));
}

}  // namespace
}  // namespace latfit::records
