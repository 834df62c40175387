// While the alternate screen is shown, a signal that ends the process (hang-up, interrupt,
// quit, termination) first gives the user's screen back, then ends it as it would have.
#pragma once

namespace latfit::console {

// Arms the handlers for a terminal on file descriptor `fd`; signals the process ignores
// stay ignored.
void restore_screen_on_signals(int fd);
// Disarms them: the screen has been given back by the ordinary road.
void forget_screen_on_signals();

}  // namespace latfit::console
