// Parsing a format description at run time, and the parser's messages.
#include <stdexcept>  // for invalid_argument
#include <string>

#include "format/format.hpp"
#include "format/format_parser.hpp"

namespace latfit::format {

namespace detail {

void fail_format_description(std::string_view description, std::size_t at, std::string_view what) {
  throw std::invalid_argument("format description \"" + std::string(description) +
                              "\", character " + std::to_string(at + 1) + ": " + std::string(what));
}

}  // namespace detail

Format::Format(std::string_view description) : description_(description) {
  detail::parse_format(description_, literals_, elements_);
}

Format::Format(const Format&) = default;
Format& Format::operator=(const Format&) = default;
Format::Format(Format&&) noexcept = default;
Format& Format::operator=(Format&&) noexcept = default;
Format::~Format() = default;

}  // namespace latfit::format
