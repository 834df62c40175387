// The compact program a format description is parsed into: one element per entry of the
// description, with the parentheses kept as linked open/close pairs so that the interpreter
// can repeat a list and revert without looking at the text again.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace latfit::format {

enum class Op : std::uint8_t {
  skip,         // nX
  text,         // nH... or '...'
  slash,        // /
  integer,      // Iw
  fixed,        // Fw.d
  exponent,     // Ew.d
  chars,        // Aw, or A (width 0: the item's own length)
  group_open,   // r(
  group_close,  // )
  end,          // the final right parenthesis
};

struct FormatElement {
  Op op;
  // nX: n; text: its length; I, F, E, A: the field width.
  std::int32_t width = 0;
  // F, E: the digits after the point.
  std::int32_t digits = 0;
  // Data elements and group_open: the repeat count.
  std::int32_t repeat = 1;
  // text: offset into the program's literals; group_open: index of its group_close;
  // group_close: index of its group_open; end: index where reversion resumes (0 = start).
  std::int32_t link = 0;
  // end: whether a data element lies between the reversion point and the end.
  bool reversion_has_data = false;

  bool operator==(const FormatElement&) const = default;
};

// A parsed description as the interpreter takes it, wherever the program is held: built at
// run time by a Format, or in read-only data by a compiled format (compiled_format.hpp).
// Taken by reference: it is six words, and a compiled format's view is itself in read-only
// data, so a statement passes one address instead of copying them at each call.
struct FormatView {
  std::span<const FormatElement> elements;
  // The characters of every literal text, each text element holding its offset and length.
  std::string_view literals;
  // The description as written, for messages.
  std::string_view description;
};

constexpr bool is_data(Op op) {
  return op == Op::integer || op == Op::fixed || op == Op::exponent || op == Op::chars;
}

// The element as a description writes it ("I5", "F10.6", "A80"), for messages.
std::string element_name(const FormatElement& element);

// Deepest nesting of parentheses, the description's own included.
inline constexpr int kMaxNesting = 32;

}  // namespace latfit::format
