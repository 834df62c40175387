// latfit [OPTIONS] PROBLEM...: the options read, the PROBLEMs checked, then each problem run
// and told on standard output and standard error. Usage errors end with status 2 before
// anything runs.
#pragma once

#include <span>
#include <string>

#include "program/environment.hpp"

namespace latfit::program {

inline constexpr int kUsageError = 2;

// `arguments` excludes the program's name and is not empty. Returns the exit status.
int run_command_line(std::span<const std::string> arguments, Environment& environment);

// The same over the process's own streams, terminal and disk.
int run_command_line(std::span<const std::string> arguments);

}  // namespace latfit::program
