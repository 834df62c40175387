// The framed start-up screen, the name line and the error screen.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace latfit::driver {

void draw_startup_screen(console::Console& console);
// "Name of problem: " and the first 31 characters of the name.
void show_problem_name(console::Console& console, const std::array<char, 40>& pname);
// The beep and the message for a memory or input file that cannot be opened; returns the
// message as a line.
std::string show_error_screen(console::Console& console);
// The error screen's message as a line for standard error, with the file's path and the
// system's reason (an errno value) for not opening it.
std::string error_screen_line(std::string_view path, int error);

}  // namespace latfit::driver
