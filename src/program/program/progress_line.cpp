/*
 * Words the progress texts and keeps one of them standing on the terminal. The text functions only
 * build strings; ProgressLine cuts a text to the width, writes it over the last one and remembers
 * it in `shown_`, by which draw sees whether anything changed and clear whether there is anything
 * to erase.
 */
#include "program/progress_line.hpp"

#include <cmath>   // for lround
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

namespace {

// "0.4 s", "3 min 07 s", "2 h 05 min".
std::string duration_text(double seconds) {
  char text[48];
  // The limits lie where rounding would reach the next unit: 59.96 becomes 1 min 00 s, not 60.0 s,
  // and 3599.7 becomes 1 h 00 min, not 60 min 00 s.
  if (seconds < 59.95) {
    std::snprintf(text, sizeof text, "%.1f s", seconds);
  } else if (seconds < 3599.5) {
    const long whole = std::lround(seconds);
    std::snprintf(text, sizeof text, "%ld min %02ld s", whole / 60, whole % 60);
  } else {
    const long minutes = std::lround(seconds / 60.0);
    std::snprintf(text, sizeof text, "%ld h %02ld min", minutes / 60, minutes % 60);
  }
  return text;
}

}  // namespace

std::string series_progress_text(std::size_t done, std::optional<std::size_t> total,
                                 double seconds) {
  std::string text = "latfit  ";
  text += std::to_string(done);
  if (total) {
    text += '/';
    text += std::to_string(*total);
  }
  if (done == 0 || !(seconds > 0.0)) return text;
  const double rate = static_cast<double>(done) / seconds;
  char shown[48];
  std::snprintf(shown, sizeof shown, rate < 9.95 ? "  %.1f problems/s" : "  %.0f problems/s", rate);
  text += shown;
  // Without this test the unsigned difference would wrap when more are done than the total says.
  if (total && *total >= done) {
    text += "  ";
    text += duration_text(static_cast<double>(*total - done) / rate);
    text += " left";
  }
  return text;
}

ProgressLine::ProgressLine(console::TextOutput& terminal, int columns)
    : terminal_(terminal), width_(columns > 1 ? static_cast<std::size_t>(columns - 1) : 0) {}

void ProgressLine::draw(std::string_view text) {
  // The texts are printable ASCII (paths are shown so), one column a byte.
  text = text.substr(0, width_);
  // Compared after the cut, so a change beyond the width writes nothing.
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
