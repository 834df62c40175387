// Placeholder until the interpreter lands.
#include "report/format.hpp"

#include <stdexcept>

namespace latfit::report {

struct Format::Element {};

Format::Format(std::string_view description) : description_(description) {}
Format::Format(const Format&) = default;
Format& Format::operator=(const Format&) = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;
Format::~Format() = default;

// Throws before the string is touched, so the caller's text stays as it was.
void render(std::string&, const Format&, std::span<const Item>) {
  throw std::logic_error("render: not built yet");
}
// Starts from an empty string and hands the work to the overload above; an exception from there
// passes straight through, and the local string goes with it.
std::string render(const Format& format, std::span<const Item> items) {
  std::string out;
  render(out, format, items);
  return out;
}
ReadOutcome read(LineReader&, const Format&, std::span<const Target>, bool) {
  throw std::logic_error("read: not built yet");
}

}  // namespace latfit::report
