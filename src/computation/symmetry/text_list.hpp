// Lists of names in messages, "b1, b2, c1".
#pragma once

#include <string>
#include <string_view>

namespace latfit::symmetry {

inline void append_item(std::string& list, std::string_view item) {
  if (!list.empty()) list += ", ";
  list += item;
}

}  // namespace latfit::symmetry
