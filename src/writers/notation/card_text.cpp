/*
 * Turns card bytes into UTF-8 and trims the title. decode_card_text first runs the strict check of
 * is_valid_utf8, which steps through the text with next_code_point; a single malformed sequence
 * sends the whole text through the code page 437 path, byte by byte.
 */
#include "notation/card_text.hpp"

#include <array>

#include "text/cp437.hpp"  // for the code points of bytes from 0x20 up
#include "text/utf8.hpp"

namespace latfit::notation {
namespace {

// Code page 437's symbols for 0x00-0x1F, as the PC's screen shows those bytes.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

}  // namespace

std::optional<CodePoint> next_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length = 0;
  // `least` is the smallest value that needs this length; a smaller result is an overlong form. C0
  // 80 decodes to 0, below 0x80, and is refused.
  char32_t value = 0, least = 0;
  if ((lead & 0xE0u) == 0xC0u) {
    length = 2, value = lead & 0x1Fu, least = 0x80;
  } else if ((lead & 0xF0u) == 0xE0u) {
    length = 3, value = lead & 0x0Fu, least = 0x800;
  } else if ((lead & 0xF8u) == 0xF0u) {
    length = 4, value = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(text[i])) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 · 64 + 0x29 = 0xE9.
    value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return CodePoint{value, length};
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const auto c = next_code_point(text);
    if (!c) return false;
    // The length is at least 1 on success, so the loop always ends.
    text.remove_prefix(c->length);
  }
  return true;
}

char32_t cp437_glyph(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  return text::code_point(byte);
}

void append_utf8(std::string& out, char32_t code) {
  const text::Utf8 bytes = text::utf8(code);
  out.append(bytes.bytes.data(), bytes.size);
}

DecodedText decode_card_text(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return {std::string(bytes), TextEncoding::utf8};
  DecodedText text{{}, TextEncoding::cp437};
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Control bytes bypass cp437_glyph, which would turn a tab or line feed into a graphic symbol.
    append_utf8(text.utf8, byte < 0x20 || byte == 0x7F ? char32_t{byte} : cp437_glyph(byte));
  }
  return text;
}

// The result is a view into problem.title, so it must not outlive the problem. A title of nothing
// but padding gives an empty view.
std::string_view title_bytes(const lattice::Problem& problem) {
  std::string_view title(problem.title.data(), problem.title.size());
  // A title made in memory rather than read from a card may be padded with NULs.
  const std::size_t end = title.find_last_not_of(std::string_view(" \0", 2));
  return title.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace latfit::notation
