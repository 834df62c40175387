// A float in the shortest decimal form that reads back to it, the text std::to_chars(p, end,
// value) writes, some four times faster: the JSON of a run writes three thousand floats.
#pragma once

namespace latfit::exporting {

// Room that write_shortest may use.
inline constexpr int kShortestFloatRoom = 16;

// `value` as std::to_chars(p, p + kShortestFloatRoom, value) writes it: the shortest digits
// that read back to the float (the nearest of them, ties to even), fixed or scientific
// (1e-05), whichever is shorter, fixed on a tie; returns the end. For what the direct path
// does not take (not finite, zero, |value| below 1.6e-27 or from 1.7e10) it calls to_chars.
char* write_shortest(char* p, float value);

}  // namespace latfit::exporting
