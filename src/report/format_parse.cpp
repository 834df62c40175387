// Parsing a format description at run time, and the parser's messages.
#include <stdexcept>  // for invalid_argument
#include <string>

#include "report/format.hpp"
#include "report/format_parser.hpp"

namespace latfit::report {

namespace detail {

// `at` counts from zero and the message from one, so an offset of 0 is reported as character 1. It
// leaves by throwing invalid_argument.
void fail_format_description(std::string_view description, std::size_t at, std::string_view what) {
  throw std::invalid_argument("format description \"" + std::string(description) +
                              "\", character " + std::to_string(at + 1) + ": " + std::string(what));
}

}  // namespace detail

// The text is stored first, and the parser is given the stored member rather than the argument.
Format::Format(std::string_view description) : description_(description) {
  detail::parse_format(description_, literals_, elements_);
}

Format::Format(const Format&) = default;
Format& Format::operator=(const Format&) = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;
Format::~Format() = default;

std::string element_name(const FormatElement& element) {
  // Indexed by the numeric value of Op, so the letters must stay in the order of that enumeration.
  static constexpr char kLetters[] = "XH/IFEA())";
  std::string name(1, kLetters[static_cast<int>(element.op)]);
  if (!is_data(element.op)) return name;
  // A width of 0 is left out of the name; width 10 with 4 digits adds "10.4" to the letter of a
  // real.
  if (element.width > 0) name.append(std::to_string(element.width));
  if (element.op == Op::fixed || element.op == Op::exponent) {
    name.push_back('.');
    name.append(std::to_string(element.digits));
  }
  return name;
}

}  // namespace latfit::report
