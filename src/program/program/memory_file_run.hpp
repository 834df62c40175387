// latfit without arguments: the problem that darvelo.mem in the current folder names, on the
// start-up screen, as it always has been run.
#pragma once

namespace latfit::program {

// Returns the exit status.
int run_from_memory_file();

}  // namespace latfit::program
