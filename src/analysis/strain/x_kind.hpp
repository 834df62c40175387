// What the series' x is: a temperature (K) or a pressure (GPa).
#pragma once

#include <optional>
#include <string_view>

namespace latfit::strain {

enum class XKind { temperature, pressure };

// From a column's name, case aside, with any unit in parentheses or brackets after it:
// "T", "temperature" → temperature; "P", "pressure" → pressure; else empty.
std::optional<XKind> guess_x_kind(std::string_view column);

}  // namespace latfit::strain
