/*
 * Recognises a column name by cutting it at the first bracket, trimming it and lowering ASCII
 * capitals before an exact comparison: "T (K)" becomes "t", while "Temp" or a name that starts
 * with a bracket gives no kind.
 */
#include "strain/x_kind.hpp"

#include <string>

namespace latfit::strain {

std::optional<XKind> guess_x_kind(std::string_view column) {
  const std::size_t unit = column.find_first_of("([");
  if (unit != std::string_view::npos) column = column.substr(0, unit);
  while (!column.empty() && (column.back() == ' ' || column.back() == '_')) column.remove_suffix(1);
  while (!column.empty() && column.front() == ' ') column.remove_prefix(1);
  std::string name;
  for (const char c : column) name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (name == "t" || name == "temperature") return XKind::temperature;
  if (name == "p" || name == "pressure") return XKind::pressure;
  return std::nullopt;
}

}  // namespace latfit::strain
