// Bytes of a name, a path or a data file's text as they are shown on a terminal: only
// printable ASCII passes, so no byte of the user's data can move the cursor, set the
// terminal's title or split a line.
#pragma once

#include <string>
#include <string_view>

namespace latfit::text {

// 0x20 (blank) to 0x7E (~).
constexpr bool is_printable(char c) {
  return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x7E;
}

// Every byte outside 0x20-0x7E becomes \xNN (two upper-case hex digits); the rest is kept.
std::string printable(std::string_view bytes);
// 'bytes', printable, as messages quote what was given.
std::string in_quotes(std::string_view bytes);

}  // namespace latfit::text
