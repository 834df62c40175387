// Names of elements for messages. Apart from the parser, so that a program whose descriptions
// are all compiled formats does not link the parser.
#include "format/format_program.hpp"

#include <string>

namespace latfit::format {

std::string element_name(const FormatElement& element) {
  static constexpr char kLetters[] = "XH/IFEA())";
  std::string name(1, kLetters[static_cast<int>(element.op)]);
  if (!is_data(element.op)) return name;
  if (element.width > 0) name.append(std::to_string(element.width));
  if (element.op == Op::fixed || element.op == Op::exponent) {
    name.push_back('.');
    name.append(std::to_string(element.digits));
  }
  return name;
}

}  // namespace latfit::format
