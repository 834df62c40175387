// Fields of a CSV record as RFC 4180 writes them: in double quotes, with quotes doubled, when a
// field holds a comma, a quote or a line break; the records the CSV record reader reads back.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace latfit::text {

std::string csv_field(std::string_view text);
// The fields joined by commas, ended by CR LF.
std::string csv_line(std::span<const std::string> fields);

}  // namespace latfit::text
