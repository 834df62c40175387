// A Unicode code point as UTF-8: usable at compile time, for tables of glyphs.
#pragma once

#include <array>
#include <cstddef>

namespace latfit::text {

struct Utf8 {
  std::array<char, 4> bytes{};
  std::size_t size = 0;
};

constexpr Utf8 utf8(char32_t code) {
  Utf8 out;
  const auto put = [&out](char32_t unit) { out.bytes[out.size++] = static_cast<char>(unit); };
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
  return out;
}

}  // namespace latfit::text
