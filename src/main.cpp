// latfit: lattice parameter refinement from an indexed powder pattern.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "console/ansi_renderer.hpp"
#include "driver/files.hpp"
#include "driver/run.hpp"
#include "driver/run_screen.hpp"

int main() {
  // Standard error stays synchronised with stdio: every write to it is one whole text
  // followed by a flush, so its own buffers (six of them, 120 KB) would only cost start-up.
  // The display is drawn only when standard error is a terminal; a pipe or a file gets the
  // screen channel's text lines alone.
  std::unique_ptr<latfit::console::AnsiRenderer> terminal;
  if (const auto size = latfit::console::terminal_size(2))
    terminal = std::make_unique<latfit::console::AnsiRenderer>(std::cerr, *size);
  const char* dump = std::getenv("LATFIT_SCREEN_DUMP");
  latfit::RunScreen screen(std::cerr, terminal.get(), dump != nullptr ? dump : "");
  latfit::DiskFiles files;
  try {
    return latfit::run_latfit(files, screen);
  } catch (...) {
    // No path of the program's own ends here (out of memory, say); the user's screen is
    // given back all the same before the runtime reports the failure.
    screen.leave();
    throw;
  }
}
