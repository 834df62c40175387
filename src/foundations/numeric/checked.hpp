// Square root, arcsine and arc cosine as the run uses them: a bad argument gives a stated
// result and a note of what happened, and the computation goes on. The notes are kept with
// the values that produced them; the listing writes them on the screen channel.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace latfit::numeric {

enum class CheckedFunction : std::uint8_t { square_root, arcsine, arc_cosine };

struct Note {
  CheckedFunction function;
  float argument;
  // Where the value came from ("sin theta-calc"), static text; empty for none.
  std::string_view what;
  // The reflection, from 1; 0 for none.
  std::int32_t reflection = 0;
};

using Notes = std::vector<Note>;

// sqrt(0) = 0; negative or NaN: noted, NaN; +infinity: noted, +infinity.
float checked_sqrt(float x, Notes& notes, std::string_view what, std::int32_t reflection = 0);
// Beyond +-1: noted, +-pi/2 by the sign of x; NaN: noted, NaN.
float checked_asin(float x, Notes& notes, std::string_view what, std::int32_t reflection = 0);
// Above 1: noted, 0; below -1: noted, pi; NaN: noted, NaN.
float checked_acos(float x, Notes& notes, std::string_view what, std::int32_t reflection = 0);

}  // namespace latfit::numeric
