// The progress of a run over several problems, on one line of the terminal that is standard
// error, redrawn in place: done/total, the problem begun last and the time since the start.
// Lines printed while it stands take its place, and it is drawn again below them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/text_output.hpp"

namespace latfit::program {

// "latfit  3/10  dir/X.KVI  1.2 s"
std::string progress_text(std::size_t done, std::size_t total, std::string_view current,
                          double seconds);

class ProgressLine {
 public:
  // `columns`: the terminal's width; the line is cut short of it, so it never wraps.
  ProgressLine(console::TextOutput& terminal, int columns);

  void draw(std::string_view text);
  // Takes the line away, leaving the cursor at the start of the empty line.
  void clear();

 private:
  console::TextOutput& terminal_;
  std::size_t width_;
  std::string shown_;
};

}  // namespace latfit::program
