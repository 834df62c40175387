// The interpreter's walk through a program, shared by both directions. The sink does the
// work of each element; the walk keeps the position in the program, the repeat counters of
// the open lists, the item count and the stop and reversion rules.
//
// A sink provides:
//   void skip(std::int32_t n);                      // nX
//   void text(std::string_view characters);         // nH and quoted text
//   bool next_record();                             // slash or reversion; false stops the walk
//   void datum(const FormatElement&, std::size_t item);
#pragma once

#include <stdexcept>  // for invalid_argument
#include <string>

#include "format/format_program.hpp"

namespace latfit::format {

template <class Sink>
void walk(const FormatView& format, std::size_t item_count, Sink& sink) {
  const std::span<const FormatElement> program = format.elements;
  const std::string_view literals = format.literals;
  std::int32_t remaining[kMaxNesting];
  int depth = 0;
  std::size_t item = 0;
  std::size_t pc = 0;
  for (;;) {
    const FormatElement& e = program[pc];
    switch (e.op) {
      case Op::skip:
        sink.skip(e.width);
        break;
      case Op::text:
        sink.text(
            literals.substr(static_cast<std::size_t>(e.link), static_cast<std::size_t>(e.width)));
        break;
      case Op::slash:
        if (!sink.next_record()) return;
        break;
      case Op::group_open:
        remaining[depth++] = e.repeat;
        break;
      case Op::group_close:
        if (--remaining[depth - 1] > 0) {
          pc = static_cast<std::size_t>(e.link) + 1;
          continue;
        }
        --depth;
        break;
      case Op::end:
        if (item == item_count) return;
        // Items left over: a new record, then on from the last list at the outermost level.
        if (!e.reversion_has_data) {
          throw std::invalid_argument("format description \"" + std::string(format.description) +
                                      "\": " + std::to_string(item_count - item) +
                                      " items left over and no data element to take them");
        }
        if (!sink.next_record()) return;
        pc = static_cast<std::size_t>(e.link);
        continue;
      case Op::integer:
      case Op::fixed:
      case Op::exponent:
      case Op::chars:
        for (std::int32_t r = 0; r < e.repeat; ++r) {
          if (item == item_count) return;
          sink.datum(e, item++);
        }
        break;
    }
    ++pc;
  }
}

}  // namespace latfit::format
