// The one rule for shown text: printable ASCII passes, every other byte becomes \xNN.
#include "text/printable.hpp"

#include <gtest/gtest.h>

#include <string>

namespace latfit::text {
namespace {

TEST(Printable, EveryByteOutsidePrintableAsciiBecomesItsHexEscape) {
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"", ""},
      {" TEST.KVI ~", " TEST.KVI ~"},
      {"\x1b]0;pwned\x07X", "\\x1B]0;pwned\\x07X"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\r\n\t", "\\x0D\\x0A\\x09"},
      {"\x1f\x7f\x80\xff", "\\x1F\\x7F\\x80\\xFF"},
      {"caf\xc3\xa9", "caf\\xC3\\xA9"},
      // A backslash is printable: text already escaped stays as it is.
      {"\\x1B", "\\x1B"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.bytes), c.shown) << c.shown;
  for (int byte = 0; byte < 256; ++byte) {
    const char c = static_cast<char>(byte);
    EXPECT_EQ(is_printable(c), byte >= 0x20 && byte <= 0x7E) << byte;
  }
}

}  // namespace
}  // namespace latfit::text
