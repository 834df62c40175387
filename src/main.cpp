// latfit: lattice parameter refinement from an indexed powder pattern.
#include <iostream>

#include "console/console.hpp"
#include "driver/run.hpp"
#include "driver/screen_channel.hpp"

int main() {
  latfit::console::Console console;
  latfit::ScreenChannel screen(std::cerr);
  latfit::DiskFiles files;
  return latfit::run_latfit(files, console, screen);
}
