#include "text/csv_field.hpp"

namespace latfit::text {

namespace {

// A plain loop: find_first_of looks each byte up in the set by a call of its own.
bool needs_quotes(std::string_view text) {
  for (const char c : text)
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

void append_csv_field(std::string& line, std::string_view text) {
  if (!needs_quotes(text)) {
    line.append(text);
    return;
  }
  line += '"';
  for (const char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

}  // namespace

std::string csv_field(std::string_view text) {
  std::string field;
  append_csv_field(field, text);
  return field;
}

std::string csv_line(std::span<const std::string> fields) {
  // Each field appended in place: a row is some thirty of them, and it is made for every row.
  std::size_t size = 2 + fields.size();
  for (const std::string& field : fields) size += field.size();
  std::string line;
  line.reserve(size);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += ',';
    append_csv_field(line, fields[i]);
  }
  line += "\r\n";
  return line;
}

}  // namespace latfit::text
