// While the alternate screen is shown: a signal that ends the process (hang-up, interrupt,
// quit, termination) first gives the user's screen back; Ctrl-Z (SIGTSTP) gives it back
// before the process stops, and the screen is entered and drawn again when it goes on.
#pragma once

#include "console/ansi_renderer.hpp"

namespace latfit::console {

// Arms the handlers for `renderer`, which draws on the terminal on file descriptor `fd`;
// signals the process ignores stay ignored.
void restore_screen_on_signals(int fd, const AnsiRenderer& renderer);
// Disarms them: the screen has been given back by the ordinary road.
void forget_screen_on_signals();

}  // namespace latfit::console
