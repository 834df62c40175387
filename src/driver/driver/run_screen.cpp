/*
 * Sends each text line two ways, into the console's display and to standard error, and decides
 * when the second may happen. While a terminal shows the display, lines gather in after_display_;
 * leave() ends the drawing and writes them out, after which new lines go straight through.
 */
#include "driver/run_screen.hpp"

#include <unistd.h>  // for STDERR_FILENO

#include <cstdio>

#include "console/screen_dump.hpp"
#include "console/signal_restore.hpp"

namespace latfit::driver {

RunScreen::RunScreen(console::TextOutput& standard_error, console::AnsiRenderer* terminal,
                     std::string dump_path)
    : standard_error_(standard_error), terminal_(terminal), dump_path_(std::move(dump_path)) {
  if (terminal_ != nullptr) {
    // Registered before begin(), so a signal between the two still gives the screen back; leave()
    // undoes these three steps in the opposite order.
    console::restore_screen_on_signals(STDERR_FILENO, *terminal_);
    terminal_->begin();
    console_.set_renderer(terminal_);
  }
}

void RunScreen::Text::put(std::string_view records) {
  screen_.write_into_display(records);
  screen_.to_standard_error(records);
}

void RunScreen::message(std::string_view line) {
  to_standard_error(line);
}

void RunScreen::to_standard_error(std::string_view lines) {
  if (terminal_ == nullptr || left_) {
    standard_error_.write(lines);
  } else {
    after_display_.append(lines);
  }
}

// As a text console shows lines: CR returns to the first column, LF goes down a row and
// scrolls the screen up at the bottom.
void RunScreen::write_into_display(std::string_view records) {
  int status = 0;
  while (!records.empty()) {
    const std::size_t run = records.find_first_of("\r\n");
    const std::string_view text = records.substr(0, run);
    if (!text.empty()) console_.wchars(0, text, static_cast<int>(text.size()), 7, 0, 0, status);
    if (run == std::string_view::npos) break;
    const auto cursor = console_.cursor(0);
    // cursor() counts from 0 and putcur() from 1: from row 4, column 9, CR asks for (5, 1) and LF
    // for (6, 10).
    if (records[run] == '\r') {
      console_.putcur(cursor.row + 1, 1, 0, status);
    } else if (cursor.row + 1 < console::Console::ROWS) {
      console_.putcur(cursor.row + 2, cursor.column + 1, 0, status);
    } else {
      console_.scroll(1, 1, 1, 1, console::Console::ROWS, console_.columns(), 7, status);
    }
    // Drops the text and one control character, so CR LF takes two rounds, the second with empty
    // text.
    records.remove_prefix(run + 1);
  }
}

// Takes the display as it stands, so a caller that clears the screen must dump first.
void RunScreen::dump() {
  if (dump_path_.empty()) return;
  // A test hook: a dump that cannot be written shows as a missing or short file.
  std::FILE* out = std::fopen(dump_path_.c_str(), "wb");
  if (out == nullptr) return;
  const std::string text = console::dump_utf8(console_);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fclose(out);
}

void RunScreen::leave(std::string_view failure_report) {
  if (left_) return;
  left_ = true;
  if (terminal_ != nullptr) {
    console_.set_renderer(nullptr);
    terminal_->end();
    console::forget_screen_on_signals();
    standard_error_.write(after_display_);
  }
  standard_error_.write(failure_report);
}

}  // namespace latfit::driver
