// Telling what came of one PROBLEM: its lines on standard error (warnings, notes, why it did
// not end normally), each beginning with its path, and its line on standard output. Running
// it is the driver's; nothing here computes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "driver/problem_run.hpp"
#include "notation/su_notation.hpp"
#include "program/options.hpp"

namespace latfit::program {

struct ProblemLines {
  int status = 0;
  std::vector<std::string> errors;  // without line ends
  std::string output;               // the summary line or TSV row, without its line end
};

// How a problem is told.
struct Telling {
  OutputFormat format = OutputFormat::summary;
  notation::SuRule su_rule = notation::SuRule::rule_of_19;
  // Whether the line for standard output is made; a series makes it only when it prints it.
  bool output_line = true;
  // Whether a centring that does not fit the crystal system is warned of; a series warns only
  // when its table shows the figures of merit.
  bool centring_warning = true;
};

// The problem's options and telling as the command line's options give them.
driver::ProblemRunOptions problem_run_options(const Options& options);
Telling telling(const Options& options);

// "warning: PATH line N: WHAT", a warning about a card deck's data.
std::string warning_line(const std::string& shown, const lattice::DataWarning& warning);

ProblemLines tell(const driver::ProblemFiles& paths, const driver::ProblemRun& run,
                  const Telling& how);

// A PROBLEM whose data file is missing and whose argument names a folder, told as a folder
// without being run; null for any other.
std::optional<ProblemLines> folder_instead(const std::string& argument,
                                           const driver::ProblemFiles& paths, OutputFormat format);

}  // namespace latfit::program
