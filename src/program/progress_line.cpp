#include "program/progress_line.hpp"

#include <cstdio>  // for snprintf

namespace latfit::program {

std::string progress_text(std::size_t done, std::size_t total, std::string_view current,
                          double seconds) {
  char time[32];
  std::snprintf(time, sizeof time, "%.1f s", seconds);
  std::string text = "latfit  " + std::to_string(done) + "/" + std::to_string(total) + "  ";
  text += current;
  text += "  ";
  return text + time;
}

// One column stays free so the cursor does not wrap. With one column or fewer the width is 0, and
// draw then shows nothing.
ProgressLine::ProgressLine(console::TextOutput& terminal, int columns)
    : terminal_(terminal), width_(columns > 1 ? static_cast<std::size_t>(columns - 1) : 0) {}

void ProgressLine::draw(std::string_view text) {
  // The texts are printable ASCII (paths are shown so), one column a byte.
  text = text.substr(0, width_);
  if (text == shown_) return;
  shown_ = std::string(text);
  // Carriage return, the text, then erase to the end of the line.
  terminal_.write("\r" + shown_ + "\x1b[K");
}

void ProgressLine::clear() {
  if (shown_.empty()) return;
  shown_.clear();
  terminal_.write("\r\x1b[K");
}

}  // namespace latfit::program
