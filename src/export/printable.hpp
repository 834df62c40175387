// A name, a path or a text from a data file as messages and summaries show it: the one rule of
// text/printable.hpp (every byte outside 0x20-0x7E becomes \xNN), so no byte can act on a
// terminal or split a line or a TSV field.
#pragma once

#include <string>
#include <string_view>

namespace latfit::exporting {

std::string printable(std::string_view text);
// 'text', printable, as messages quote what was given.
std::string in_quotes(std::string_view text);

}  // namespace latfit::exporting
