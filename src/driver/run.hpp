// The road of one run, from the start-up screen to the common exit.
#pragma once

#include "console/console.hpp"
#include "driver/files.hpp"
#include "report/channel.hpp"

namespace latfit {

enum ExitStatus : int {
  kNormalEnd = 0,
  kAborted = 1,  // the error screen and the program's own abort paths
  kFileLayerFailure = 255,
};

// Runs latfit over `files` (the current directory for the program), drawing on `console` and
// writing the screen channel's lines to `screen`. Returns the exit status.
int run_latfit(Files& files, console::Console& console, report::Channel& screen);

}  // namespace latfit
