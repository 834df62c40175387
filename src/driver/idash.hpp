// The rule of 132 dashes, held as 33 four-character words and written with "33A4".
#pragma once

#include <array>

#include "report/format.hpp"

namespace latfit {

inline constexpr report::Word kDashWord{0x2d2d2d2d};  // "----"

inline constexpr std::array<report::Word, 33> IDASH = [] {
  std::array<report::Word, 33> rule{};
  rule.fill(kDashWord);
  return rule;
}();

}  // namespace latfit
