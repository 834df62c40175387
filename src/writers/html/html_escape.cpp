#include "html/html_escape.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>  // for memcpy

namespace latfit::html {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The length of the valid UTF-8 sequence that starts `text`, or 0 (overlong forms,
// surrogates and code points above U+10FFFF are not valid).
std::size_t utf8_sequence_length(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto continuation = [&](std::size_t i) {
    return i < text.size() && (byte(i) & 0xC0) == 0x80;
  };
  const unsigned char lead = byte(0);
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0 && byte(1) < 0xA0) return 0;   // overlong
    if (lead == 0xED && byte(1) >= 0xA0) return 0;  // surrogate
    // U+FFFE and U+FFFF are not XML characters either.
    if (lead == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE) return 0;
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0 && byte(1) < 0x90) return 0;   // overlong
    if (lead == 0xF4 && byte(1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

// What a byte asks for: nothing (printable ASCII but the markup characters, tab, line feed,
// carriage return), a UTF-8 check (the bytes from 0x80), or a reference or U+FFFD.
enum ByteClass : unsigned char { passes, utf8, replaced };

constexpr std::array<ByteClass, 256> kByteClass = [] {
  std::array<ByteClass, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x80)
      table[c] = utf8;
    else if (c < 0x20 || c == 0x7F)
      table[c] = replaced;
    else
      table[c] = passes;
  }
  for (const unsigned char c : {'\t', '\n', '\r'}) table[c] = passes;
  for (const unsigned char c : {'&', '<', '>', '"', '\''}) table[c] = replaced;
  return table;
}();

// Whether all eight bytes of `w` pass (tab, line feed and carriage return aside, which then
// take the byte-wise path): eight bytes tested at once, since most text passes whole.
bool all_pass(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  // Some byte of x is zero; exact when no byte of x has its high bit set beforehand.
  const auto has_zero = [](std::uint64_t x) { return (x - ones) & ~x & highs; };
  if (w & highs) return false;
  std::uint64_t found = (w - 0x20 * ones) & ~w & highs;  // some byte below 0x20
  for (const std::uint64_t c : {0x7FULL, 0x26ULL, 0x3CULL, 0x3EULL, 0x22ULL, 0x27ULL})
    found |= has_zero(w ^ (c * ones));
  return found == 0;
}

}  // namespace

char* write_escaped(char* p, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // A run of bytes that pass, valid UTF-8 sequences included, is copied at once.
    std::size_t end = i;
    for (;;) {
      for (std::uint64_t w; end + 8 <= text.size(); end += 8) {
        std::memcpy(&w, text.data() + end, 8);
        if (!all_pass(w)) break;
      }
      while (end < text.size() && kByteClass[static_cast<unsigned char>(text[end])] == passes)
        ++end;
      if (end == text.size() || kByteClass[static_cast<unsigned char>(text[end])] != utf8) break;
      // θ, °, Δ, ±: two bytes, taken here without the general check.
      const auto lead = static_cast<unsigned char>(text[end]);
      if (lead >= 0xC2 && lead <= 0xDF && end + 1 < text.size() &&
          (static_cast<unsigned char>(text[end + 1]) & 0xC0) == 0x80) {
        end += 2;
        continue;
      }
      const std::size_t n = utf8_sequence_length(text.substr(end));
      if (n == 0) break;
      end += n;
    }
    std::memcpy(p, text.data() + i, end - i);
    p += end - i;
    if (end == text.size()) return p;
    std::string_view reference;
    switch (text[end]) {
      case '&':
        reference = "&amp;";
        break;
      case '<':
        reference = "&lt;";
        break;
      case '>':
        reference = "&gt;";
        break;
      case '"':
        reference = "&quot;";
        break;
      case '\'':
        reference = "&#39;";
        break;
      default:  // a control character, or a byte outside valid UTF-8
        reference = kReplacement;
    }
    std::memcpy(p, reference.data(), reference.size());
    p += reference.size();
    i = end + 1;
  }
  return p;
}

void append_escaped(std::string& out, std::string_view text) {
  const std::size_t size = out.size();
  out.resize(size + kEscapeGrowth * text.size());
  char* const start = out.data() + size;
  out.resize(size + static_cast<std::size_t>(write_escaped(start, text) - start));
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

}  // namespace latfit::html
