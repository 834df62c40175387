// Code page 437, the PC character set, as Unicode text for terminals and screen dumps.
#pragma once

#include <cstdint>
#include <string_view>

namespace latfit::text {

// The UTF-8 form of one screen character. Control bytes (below 0x20) show as a blank: their
// PC glyphs (faces, card suits, arrows) are drawn two columns wide by some terminals and
// would shift the rest of the row.
std::string_view glyph_utf8(std::uint8_t character);

// The Unicode code point of a byte from 0x20 up: printable ASCII as itself, 0x7F and above
// as code page 437 has them (0x7F the house, 0xB0-0xDF the box and block characters, ...).
// Bytes below 0x20, whose PC glyphs a screen and a document treat differently, give 0.
char32_t code_point(std::uint8_t character);

}  // namespace latfit::text
