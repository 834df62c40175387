#include "program/memory_file_run.hpp"

#include <unistd.h>  // for STDERR_FILENO

#include <cstdlib>
#include <memory>

#include "console/ansi_renderer.hpp"
#include "console/text_output.hpp"
#include "driver/files.hpp"
#include "driver/run.hpp"
#include "driver/run_screen.hpp"

namespace latfit::program {

int run_from_memory_file() {
  // Standard error is written unbuffered, each text in one piece, and without iostreams,
  // whose start-up (the locale and its facets) would cost more than a whole run's arithmetic.
  // The display is drawn only when standard error is a terminal that can show it; a pipe, a
  // file or a dumb terminal gets the screen channel's text lines alone.
  console::DescriptorOutput standard_error(STDERR_FILENO);
  std::unique_ptr<console::AnsiRenderer> terminal;
  if (const auto size = console::drawing_terminal_size(STDERR_FILENO, std::getenv("TERM")))
    terminal = std::make_unique<console::AnsiRenderer>(standard_error, *size);
  const char* dump = std::getenv("LATFIT_SCREEN_DUMP");
  driver::RunScreen screen(standard_error, terminal.get(), dump != nullptr ? dump : "");
  driver::DiskFiles files;
  try {
    return driver::run_latfit(files, screen);
  } catch (...) {
    // No path of the program's own ends here (out of memory, say); the user's screen is
    // given back all the same before the runtime reports the failure.
    screen.leave();
    throw;
  }
}

}  // namespace latfit::program
