// The rule of 132 dashes that separates the sections of the full report, held as the 33
// four-character words of a "33A4" element.
#pragma once

#include <array>

#include "report/format.hpp"

namespace latfit {

inline constexpr report::Word DASH_WORD{0x2D2D2D2D};  // "----"

inline constexpr std::array<report::Word, 33> IDASH = [] {
  std::array<report::Word, 33> words{};
  words.fill(DASH_WORD);
  return words;
}();

// IDASH as the items of one statement.
inline std::array<report::Item, 33> idash_items() {
  std::array<report::Item, 33> items;
  for (std::size_t i = 0; i < IDASH.size(); ++i) items[i] = IDASH[i];
  return items;
}

}  // namespace latfit
