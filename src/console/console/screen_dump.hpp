// The displayed page as plain text, for tests and the screen-dump hook.
#pragma once

#include <string>

#include "console/console.hpp"

namespace latfit::console {

// 25 lines of the console's width in UTF-8, each ending in LF; attributes are dropped.
std::string dump_utf8(const Console& console);

}  // namespace latfit::console
