// LF and CR LF line ends read alike: the bytes the line reader gets are those of the CR LF
// file, however the input's reads fall; a line too long fails once the lines before it are in.
#include "driver/crlf_source.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "records/failure.hpp"
#include "records/line_reader.hpp"

namespace latfit::driver {
namespace {

// Gives at most `step` bytes a read, so line ends fall across the reads.
class Trickle final : public records::ByteSource {
 public:
  Trickle(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  std::size_t read(char* into, std::size_t size) override {
    const std::size_t n = std::min({size, step_, text_.size() - next_});
    text_.copy(into, n, next_);
    next_ += n;
    return n;
  }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t next_ = 0;
};

std::string passed_on(const std::string& input, std::size_t step, std::size_t read_size) {
  Trickle in(input, step);
  CrLfSource source("T.KVI", in);
  std::string out;
  std::vector<char> chunk(read_size);
  while (const std::size_t n = source.read(chunk.data(), chunk.size())) out.append(chunk.data(), n);
  return out;
}

TEST(CrLfSource, GivesTheBytesOfTheCrLfFile) {
  const struct {
    const char* what;
    std::string input;
    std::string want;
  } cases[] = {
      {"empty", "", ""},
      {"CR LF kept", "A\r\nB\r\n", "A\r\nB\r\n"},
      {"LF gets its CR", "A\nB\n", "A\r\nB\r\n"},
      {"mixed", "A\r\nB\nC\r\n\n", "A\r\nB\r\nC\r\n\r\n"},
      {"last line without its end", "A\nB", "A\r\nB\r\n"},
      {"a lone CR is a character", "A\rB\n", "A\rB\r\n"},
      {"a last line ending in a lone CR", "A\r", "A\r\r\n"},
      {"a CR CR LF", "A\r\r\n", "A\r\r\n"},
      {"0x1A at a line's start ends the file", "A\n\x1A\nB", "A\r\n\x1A"},
      {"0x1A inside a line is a character", "A\x1A\nB\n", "A\x1A\r\nB\r\n"},
      {"NUL bytes pass", std::string("A\0B\n", 4), std::string("A\0B\r\n", 5)},
  };
  for (const auto& c : cases) {
    for (const std::size_t step : {1, 2, 3, 100}) {
      for (const std::size_t read_size : {1, 2, 5, 4096}) {
        SCOPED_TRACE(std::string(c.what) + ", steps of " + std::to_string(step) + ", reads of " +
                     std::to_string(read_size));
        EXPECT_EQ(passed_on(c.input, step, read_size), c.want);
      }
    }
  }
}

TEST(CrLfSource, ALineTooLongFailsAfterTheLinesBeforeIt) {
  constexpr std::size_t kLongest = CrLfSource::kLongestLine;
  for (const char* end : {"\n", "\r\n", ""}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    {
      // As long as a line may be: read whole.
      records::TextSource in("A\n" + std::string(kLongest, 'x') + end);
      CrLfSource source("T.KVI", in);
      records::LineReader lines("T.KVI", source);
      EXPECT_EQ(lines.next(), "A");
      EXPECT_EQ(lines.next()->size(), kLongest);
      EXPECT_EQ(lines.next(), std::nullopt);
    }
    {
      records::TextSource in("A\nB\r\n" + std::string(kLongest + 1, 'x') + end + "C\n");
      CrLfSource source("T.KVI", in);
      records::LineReader lines("T.KVI", source);
      EXPECT_EQ(lines.next(), "A");
      EXPECT_EQ(lines.next(), "B");
      try {
        (void)lines.next();
        ADD_FAILURE() << "the long line should fail";
      } catch (const records::FileLayerError& failure) {
        EXPECT_STREQ(failure.what(), "T.KVI, line 3: the line is longer than 1048576 bytes");
      }
    }
  }
  // A last line's lone CR is one of its characters.
  records::TextSource in(std::string(kLongest, 'x') + "\r");
  CrLfSource source("T.KVI", in);
  records::LineReader lines("T.KVI", source);
  EXPECT_THROW((void)lines.next(), records::FileLayerError);
}

}  // namespace
}  // namespace latfit::driver
