/*
 * Makes arbitrary bytes fit to stand in HTML text or a quoted attribute value. append_escaped
 * walks the input once: ASCII goes through a switch that replaces markup characters and most
 * control characters, while higher bytes are copied only as whole sequences that
 * utf8_sequence_length accepts. What it refuses becomes U+FFFD, so the appended text is valid
 * UTF-8 whatever the input.
 */
#include "export/html_escape.hpp"

#include <cstddef>

namespace latfit::exporting {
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
  // Leads C0 and C1 could only start overlong forms, so the range begins at C2.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // Checked first, since continuation() also tests the bounds that the byte(1) and byte(2) reads
    // below rely on.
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

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_sequence_length(text.substr(i));
      if (n == 0) {
        // Only one byte is skipped, so the scan resumes at the next: E2 82 followed by 'A' gives
        // two replacements, and the 'A' survives.
        out += kReplacement;
        ++i;
      } else {
        out.append(text.substr(i, n));
        i += n;
      }
      continue;
    }
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\t':
      case '\n':
      case '\r':
        out += static_cast<char>(c);
        break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += kReplacement;
        else
          out += static_cast<char>(c);
    }
    ++i;
  }
}

std::string html_escape(std::string_view text) {
  std::string out;
  // A lower guess only: escapes lengthen the text, '&' from one byte to five, and the string then
  // grows.
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

}  // namespace latfit::exporting
