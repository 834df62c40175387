#include "export/printable.hpp"

namespace latfit::exporting {

std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown.push_back(c);
    } else {
      shown.append({'\\', 'x', kHex[byte >> 4], kHex[byte & 0xF]});
    }
  }
  return shown;
}

std::string in_quotes(std::string_view text) {
  std::string quoted = "'";
  quoted += printable(text);
  quoted += '\'';
  return quoted;
}

}  // namespace latfit::exporting
