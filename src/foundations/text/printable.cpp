/*
 * Escapes bytes for display and wraps them in single quotes for messages.
 */
#include "text/printable.hpp"

namespace latfit::text {

std::string printable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(bytes.size());
  for (const char c : bytes) {
    if (is_printable(c)) {
      shown.push_back(c);
    } else {
      // Where char is signed, a byte above 0x7F would index kHex negatively; 0x1B gives "\x1B".
      const auto byte = static_cast<unsigned char>(c);
      shown.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]});
    }
  }
  return shown;
}

std::string in_quotes(std::string_view bytes) {
  std::string quoted = "'";
  quoted += printable(bytes);
  quoted += '\'';
  return quoted;
}

}  // namespace latfit::text
