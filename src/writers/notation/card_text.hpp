// Text from the data file as Unicode. The cards are bytes: a title typed on a PC is code page
// 437, one written today is UTF-8, and nothing in the file says which.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lattice/problem.hpp"

namespace latfit::notation {

enum class TextEncoding { utf8, cp437 };

struct DecodedText {
  std::string utf8;
  TextEncoding encoding = TextEncoding::utf8;
};

// As is when the bytes are valid UTF-8 (plain ASCII is), otherwise every byte decoded as code
// page 437. Control bytes (0x00-0x1F, 0x7F) stay the control characters they are.
DecodedText decode_card_text(std::string_view bytes);

// The title card without the blanks (or NULs) that pad it to 80 columns.
std::string_view title_bytes(const lattice::Problem& problem);

// The code point of a UTF-8 sequence at the front of `text` and its length in bytes; empty for
// a sequence that is not well formed (RFC 3629: no overlong forms, no surrogates, nothing
// beyond U+10FFFF).
struct CodePoint {
  char32_t value;
  std::size_t length;
};
std::optional<CodePoint> next_code_point(std::string_view text);

bool is_valid_utf8(std::string_view text);

// The character a PC shows for a byte of code page 437: the graphic symbols (faces, card
// suits, arrows) for the control bytes 0x01-0x1F and 0x7F, a blank for 0x00.
char32_t cp437_glyph(std::uint8_t byte);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace latfit::notation
