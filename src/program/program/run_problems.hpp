// The PROBLEMs of a command line run one after the other or several at a time, in threads of
// this process, each on its own. Their lines are printed in argument order, each problem's
// as soon as every earlier one's is out, whatever order they finish in.
#pragma once

#include <span>
#include <string>

#include "driver/problem_run.hpp"
#include "program/environment.hpp"
#include "program/options.hpp"

namespace latfit::program {

// Returns the largest of the problems' statuses.
int run_problems(std::span<const std::string> arguments,
                 std::span<const driver::ProblemFiles> problems, const Options& options,
                 Environment& environment);

}  // namespace latfit::program
