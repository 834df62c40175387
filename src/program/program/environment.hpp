// What a command-line run works with: its two output streams, the terminal standard error
// may be, the test hook of the screen, and the files.
#pragma once

#include <optional>
#include <string>

#include "console/ansi_renderer.hpp"
#include "console/text_output.hpp"
#include "driver/files.hpp"

namespace latfit::program {

struct Environment {
  console::TextOutput& standard_output;
  console::TextOutput& standard_error;
  // Of standard error, when it is a terminal.
  std::optional<console::TerminalSize> terminal;
  // LATFIT_SCREEN_DUMP: where the start-up screen's text goes just before its run ends.
  std::string screen_dump;
  driver::Files& files;
};

}  // namespace latfit::program
