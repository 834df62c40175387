// The run's screen: the console the program draws on, the screen channel's text lines, and,
// when standard error is a terminal, the drawing of the console on it.
#pragma once

#include <string>
#include <string_view>

#include "console/ansi_renderer.hpp"
#include "console/console.hpp"
#include "console/text_output.hpp"
#include "records/channel.hpp"

namespace latfit::driver {

class RunScreen {
 public:
  // `terminal` draws the console on standard error (file descriptor 2, where a signal that
  // ends the run gives the screen back); null when standard error is no terminal.
  // A non-empty `dump_path` asks for the display's text just before the run ends.
  RunScreen(console::TextOutput& standard_error, console::AnsiRenderer* terminal,
            std::string dump_path = {});
  RunScreen(const RunScreen&) = delete;
  RunScreen& operator=(const RunScreen&) = delete;

  console::Console& console() { return console_; }
  // The screen channel: its lines are written into the display at its cursor, and to standard
  // error as they are: at once when no terminal shows the display, once the display is gone
  // when one does, so a terminal's user reads what a pipe gets.
  records::Channel& text() { return text_; }
  // A line for standard error that the display does not show (the system's reason for the
  // error screen), at once or after the display as the screen channel's lines.
  void message(std::string_view line);

  // The test hook: the display's text into the dump file, if one was asked for.
  void dump();
  // Leaves the terminal's alternate screen and writes the lines kept for after it on the
  // normal screen; then a failure report (file layer), with or without a terminal. Only the
  // first call does anything.
  void leave(std::string_view failure_report = {});

 private:
  class Text : public records::Channel {
   public:
    explicit Text(RunScreen& screen) : screen_(screen) {}
    void put(std::string_view records) override;

   private:
    RunScreen& screen_;
  };

  void write_into_display(std::string_view records);
  void to_standard_error(std::string_view lines);

  console::TextOutput& standard_error_;
  console::AnsiRenderer* terminal_;
  std::string dump_path_;
  console::Console console_;
  Text text_{*this};
  std::string after_display_;  // lines for standard error once the display is gone
  bool left_ = false;
};

}  // namespace latfit::driver
