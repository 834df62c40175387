// One PROBLEM run and told: its lines on standard error (warnings, notes, why it did not end
// normally), each beginning with its path, and its line on standard output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/cell_uncertainty.hpp"
#include "driver/files.hpp"
#include "driver/problem_run.hpp"
#include "program/options.hpp"
#include "program/output_files.hpp"

namespace latfit::program {

struct ProblemLines {
  int status = 0;
  std::vector<std::string> errors;  // without line ends
  std::string output;               // the summary line or TSV row, without its line end
};

// What a problem came to, for a series' table: the run, and the cell of a normal end.
struct ProblemOutcome {
  ProblemRun run;
  std::optional<analysis::CellUncertainty> cell;
};

// `argument` is the PROBLEM as given: a missing data file whose argument names a folder is
// told as a folder. `outputs` are the files asked for besides the reports.
ProblemLines run_and_tell(Files& files, const std::string& argument, const ProblemFiles& paths,
                          const ProblemRunOptions& options, OutputFormat format,
                          std::span<const OutputFile> outputs = {},
                          ProblemOutcome* outcome = nullptr);

}  // namespace latfit::program
