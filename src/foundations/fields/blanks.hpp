// Runs of blanks, the most common bytes of a report: before every field's text and for nX.
#pragma once

#include <cstdint>
#include <cstring>  // for memcpy, memset

namespace latfit::fields {

// n blanks at out. A run is mostly a few bytes, for which a call to memset costs more than the
// field's digits: up to 16 are written here in two stores of 8 or 4 bytes that overlap as n
// needs, so that the branches depend on n alone.
inline void put_blanks(char* out, std::int32_t n) {
  static constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (n > 16) {
    std::memset(out, ' ', static_cast<std::size_t>(n));
  } else if (n >= 8) {
    std::memcpy(out, kBlanks, 8);
    std::memcpy(out + n - 8, kBlanks, 8);
  } else if (n >= 4) {
    std::memcpy(out, kBlanks, 4);
    std::memcpy(out + n - 4, kBlanks, 4);
  } else if (n > 0) {
    out[0] = ' ';
    out[n / 2] = ' ';
    out[n - 1] = ' ';
  }
}

}  // namespace latfit::fields
