// Telling what came of one problem refined in the measured variable: the faults of its data
// file as FILE:LINE: column C (FIELD): MESSAGE, its warnings and why it stopped on standard
// error, each beginning with its path; its summary line on standard output.
#pragma once

#include "driver/measured_run.hpp"
#include "driver/problem_run.hpp"
#include "program/problem_lines.hpp"

namespace latfit::program {

// Whether the problem takes the measured-variable road: a peak list, or a card deck with
// --refine or --refine-in.
bool runs_measured(const driver::ProblemFiles& paths, const Options& options);

ProblemLines tell_measured(const driver::ProblemFiles& paths, const driver::MeasuredRun& run,
                           const Telling& how);

}  // namespace latfit::program
