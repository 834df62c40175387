// Placeholder until the line reader lands.
#include "report/line_reader.hpp"

namespace latfit::report {

LineReader::LineReader(std::string name, std::istream& in) : name_(std::move(name)), in_(in) {}
std::optional<std::string_view> LineReader::next() {
  return std::nullopt;
}
bool LineReader::fill() {
  return false;
}

}  // namespace latfit::report
