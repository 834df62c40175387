// A field of a table read as a number: blanks and tabs around it (and a CR at its end) are no
// part of it, one leading '+' is allowed, and the rest must be the whole of a finite decimal.
#pragma once

#include <optional>
#include <string_view>

namespace latfit::text {

std::string_view trimmed(std::string_view field);
std::optional<double> field_number(std::string_view field);

}  // namespace latfit::text
