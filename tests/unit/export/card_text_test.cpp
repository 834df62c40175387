/*
 * Checks how title bytes become text. Bytes that form valid UTF-8 are kept, and a single bad
 * sequence sends the whole string through code page 437 instead. The glyph table and the trimming
 * of titles are tested apart from that.
 */
#include "notation/card_text.hpp"

#include <gtest/gtest.h>

namespace latfit {
namespace {

TEST(CardText, Utf8AsIsOtherwiseCodePage437) {
  // Some literals are split after a hex escape because the b and e of the next word are hex digits
  // and would be read as part of it.
  const struct {
    std::string bytes;
    std::string want;
    notation::TextEncoding encoding;
  } cases[] = {
      {"PLAIN ASCII", "PLAIN ASCII", notation::TextEncoding::utf8},
      {"\xc3\x9c"
       "ber \xe2\x80\x93 \xf0\x9f\x98\x80",
       "Über – 😀", notation::TextEncoding::utf8},
      {"\x9a"
       "ber \xe1",
       "Über ß", notation::TextEncoding::cp437},
      {"\xc0\xaf", "└»", notation::TextEncoding::cp437},            // overlong '/'
      {"\xed\xa0\x80", "φáÇ", notation::TextEncoding::cp437},       // a surrogate
      {"\xf4\x90\x80\x80", "⌠ÉÇÇ", notation::TextEncoding::cp437},  // beyond U+10FFFF
      {"\xc3", "├", notation::TextEncoding::cp437},                 // cut short
      {"A\x01\x7f"
       "\xff",
       "A\x01\x7f\u00a0", notation::TextEncoding::cp437},  // controls stay controls
  };
  for (const auto& c : cases) {
    const notation::DecodedText text = notation::decode_card_text(c.bytes);
    EXPECT_EQ(text.utf8, c.want) << c.bytes;
    EXPECT_EQ(text.encoding, c.encoding) << c.bytes;
    EXPECT_TRUE(notation::is_valid_utf8(text.utf8));
  }
}

TEST(CardText, Glyphs) {
  // Unlike decoding, which leaves control codes alone, the glyph lookup gives the picture for
  // them, and a blank for 0.
  EXPECT_EQ(notation::cp437_glyph(0x00), U' ');
  EXPECT_EQ(notation::cp437_glyph(0x01), U'\u263A');
  EXPECT_EQ(notation::cp437_glyph(0x0D), U'\u266A');
  EXPECT_EQ(notation::cp437_glyph(0x41), U'A');
  EXPECT_EQ(notation::cp437_glyph(0x7F), U'\u2302');
  EXPECT_EQ(notation::cp437_glyph(0xFF), U'\u00A0');
}

TEST(CardText, TitleWithoutItsPadding) {
  lattice::Problem p;
  const std::string text = "  A TITLE  ";
  std::copy(text.begin(), text.end(), p.title.begin());  // the rest NUL, as made in memory
  // Blanks in front belong to the title; blanks and NULs behind it do not.
  EXPECT_EQ(notation::title_bytes(p), "  A TITLE");
  p.title.fill(' ');
  EXPECT_EQ(notation::title_bytes(p), "");
}

}  // namespace
}  // namespace latfit
