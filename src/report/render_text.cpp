// Iw and Aw fields.
#include <charconv>  // for to_chars

#include "report/render_fields.hpp"

namespace latfit::report {

void put_integer(std::string& out, std::int32_t width, std::int32_t value) {
  // The longest value, -2147483648, takes 11 characters, so to_chars has room and `ec` needs no
  // check.
  char text[12];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  const auto length = static_cast<std::int32_t>(end - text);
  // A number is not cut: 1234 in width 3 gives "***".
  if (length > width) {
    out.append(static_cast<std::size_t>(width), '*');
    return;
  }
  out.append(static_cast<std::size_t>(width - length), ' ');
  out.append(text, end);
}

void put_chars(std::string& out, std::int32_t width, std::string_view characters) {
  const auto w = width == 0 ? characters.size() : static_cast<std::size_t>(width);
  if (w > characters.size()) {
    out.append(w - characters.size(), ' ');
    out.append(characters);
  } else {
    // Keeps the leftmost characters: "ABCDEF" in width 4 gives "ABCD", while "AB" gets two blanks
    // before it.
    out.append(characters.substr(0, w));
  }
}

}  // namespace latfit::report
