// The progress of a run over several problems, on one line of the terminal that is standard
// error, redrawn in place: done/total, and the problem begun last and the time since the start,
// or for a series the problems a second and the time left. Lines printed while it stands take
// its place, and it is drawn again below them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "console/text_output.hpp"

namespace latfit::program {

// "latfit  3/10  dir/X.KVI  1.2 s"
std::string progress_text(std::size_t done, std::size_t total, std::string_view current,
                          double seconds);

// "latfit  1200/10000  21000 problems/s  0.4 s left"; without a total (a manifest that can be
// read only once) "latfit  1200  ...", and before the first problem only the count.
std::string series_progress_text(std::size_t done, std::optional<std::size_t> total,
                                 double seconds);

class ProgressLine {
 public:
  // `columns`: the terminal's width; the line is cut short of it, so it never wraps.
  ProgressLine(console::TextOutput& terminal, int columns);

  void draw(std::string_view text);
  // Takes the line away, leaving the cursor at the start of the empty line.
  void clear();
  bool standing() const { return !shown_.empty(); }

 private:
  console::TextOutput& terminal_;
  std::size_t width_;
  std::string shown_;
};

}  // namespace latfit::program
