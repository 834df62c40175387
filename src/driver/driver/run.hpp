// The road of one run, from the start-up screen to the common exit.
#pragma once

#include "driver/files.hpp"
#include "driver/run_screen.hpp"

namespace latfit::driver {

enum ExitStatus : int {
  kNormalEnd = 0,
  kAborted = 1,  // the error screen and the program's own abort paths
  kFileLayerFailure = 255,
};

// Runs latfit over `files` (the current directory for the program) on `screen`.
// Returns the exit status.
int run_latfit(Files& files, RunScreen& screen);

}  // namespace latfit::driver
