// The rule of 132 dashes, held as 33 four-character words and written with "33A4".
#pragma once

#include <array>

#include "format/format.hpp"

namespace latfit {

inline constexpr format::Word kDashWord{0x2d2d2d2d};  // "----"

inline constexpr std::array<format::Word, 33> IDASH = [] {
  std::array<format::Word, 33> rule{};
  rule.fill(kDashWord);
  return rule;
}();

}  // namespace latfit
