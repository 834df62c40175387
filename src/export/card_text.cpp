/*
 * Converts between bytes and Unicode text for data-file cards, and trims a problem's title.
 * decode_card_text first tests the whole text with is_valid_utf8, which steps through it by
 * next_code_point; text that passes is copied unchanged. Otherwise each byte is taken as code page
 * 437, mapped to a code point and encoded by append_utf8. The choice is made once for the whole
 * text, so a single malformed sequence turns all of it to code page 437.
 */
#include "export/card_text.hpp"

#include <array>

namespace latfit::exporting {
namespace {

// Code page 437's symbols for 0x00-0x1F, as the PC's screen shows those bytes.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Code points of bytes 0x7F-0xFF.
constexpr std::array<char32_t, 129> kHighHalf = {
    U'\u2302',  // 0x7F
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};

bool continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

}  // namespace

// Decodes the sequence that starts the text and gives its code point and byte length; nullopt for
// empty text or a malformed start. The lead byte gives the length and the top bits, and each
// further byte adds six: C3 A9 starts with 3, then (3 << 6) | 0x29 = 0xE9, length 2.
std::optional<CodePoint> next_code_point(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return CodePoint{lead, 1};
  std::size_t length = 0;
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
  // Must come before the loop, which reads text[i] up to length - 1 without a check of its own.
  if (text.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if (!continuation(text[i])) return std::nullopt;
    value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3Fu);
  }
  // `least` is the smallest value that needs this length, so overlong forms fail: C0 80 decodes to
  // 0, below 0x80. Surrogates and values above 0x10FFFF are no characters either.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    return std::nullopt;
  return CodePoint{value, length};
}

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const auto c = next_code_point(text);
    if (!c) return false;
    text.remove_prefix(c->length);
  }
  return true;
}

// The high table starts at 0x7F, not 0x80, hence the offset: byte 0xB1 is entry 50, U+2592.
char32_t cp437_glyph(std::uint8_t byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte < 0x7F) return byte;
  return kHighHalf[byte - 0x7Fu];
}

// The inverse of next_code_point, without its checks: a surrogate or a value above 0x10FFFF is
// encoded as it comes, so the caller must pass a valid code point. U+2592 gives E2 96 92.
void append_utf8(std::string& out, char32_t code) {
  const auto put = [&out](char32_t unit) { out += static_cast<char>(unit); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

DecodedText decode_card_text(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return {std::string(bytes), TextEncoding::utf8};
  DecodedText text{{}, TextEncoding::cp437};
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    // Control bytes keep their own code points, so a tab stays a tab; cp437_glyph would turn it
    // into the symbol U+25CB.
    append_utf8(text.utf8, byte < 0x20 || byte == 0x7F ? char32_t{byte} : cp437_glyph(byte));
  }
  return text;
}

// Drops trailing blanks and NULs; a title of nothing else gives an empty view. The view points
// into `problem`, which must outlive it.
std::string_view title_bytes(const Problem& problem) {
  std::string_view title(problem.title.data(), problem.title.size());
  // A title made in memory rather than read from a card may be padded with NULs.
  const std::size_t end = title.find_last_not_of(std::string_view(" \0", 2));
  return title.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

}  // namespace latfit::exporting
