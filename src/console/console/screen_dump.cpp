/*
 * Walks the active page row by row, appending each character's UTF-8 form, so a line may hold more
 * bytes than columns.
 */
#include "console/screen_dump.hpp"

#include "text/cp437.hpp"

namespace latfit::console {

std::string dump_utf8(const Console& console) {
  std::string text;
  for (int row = 0; row < Console::ROWS; ++row) {
    for (int column = 0; column < console.columns(); ++column) {
      text += text::glyph_utf8(console.cell(row, column, console.active_page()).character);
    }
    text += '\n';
  }
  return text;
}

}  // namespace latfit::console
