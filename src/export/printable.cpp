/*
 * Prepares text for messages by one shared rule, and can put it between single quotes.
 */
#include "export/printable.hpp"

#include "text/printable.hpp"

namespace latfit::exporting {

std::string printable(std::string_view text) {
  return text::printable(text);
}

std::string in_quotes(std::string_view text) {
  std::string quoted = "'";
  quoted += printable(text);
  quoted += '\'';
  return quoted;
}

}  // namespace latfit::exporting
