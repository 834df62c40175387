// One PROBLEM run and told: its lines on standard error (warnings, notes, why it did not end
// normally), each beginning with its path, and its line on standard output.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "analysis/calculated_lines.hpp"
#include "analysis/cell_uncertainty.hpp"
#include "analysis/diagnostics.hpp"
#include "driver/files.hpp"
#include "driver/problem_run.hpp"
#include "notation/su_notation.hpp"
#include "program/options.hpp"
#include "program/output_files.hpp"

namespace latfit::program {

struct ProblemLines {
  int status = 0;
  std::vector<std::string> errors;  // without line ends
  std::string output;               // the summary line or TSV row, without its line end
};

// How the problem's figures are shown, beyond the reports.
struct Reporting {
  notation::SuRule su_rule = notation::SuRule::rule_of_19;
  analysis::DiagnosticsLimits limits;
  analysis::Centring centring = analysis::Centring::P;
  // Whether the diagnostics and figures of merit are computed, for the summary line and the
  // JSON; a series computes them only when its table asks for them.
  bool diagnostics = true;
  // Whether the line for standard output is made; a series makes it only when it prints it.
  bool output_line = true;
};

// What a problem came to, for a series' table: the run, and the cell of a normal end.
struct ProblemOutcome {
  driver::ProblemRun run;
  std::optional<analysis::CellUncertainty> cell;
  // With Reporting::diagnostics, of a solution that ended normally.
  std::optional<analysis::Diagnostics> diagnostics;
  std::optional<analysis::FiguresOfMerit> figures;
};

// `argument` is the PROBLEM as given: a missing data file whose argument names a folder is
// told as a folder. `outputs` are the files asked for besides the reports.
ProblemLines run_and_tell(driver::Files& files, const std::string& argument,
                          const driver::ProblemFiles& paths,
                          const driver::ProblemRunOptions& options, OutputFormat format,
                          std::span<const OutputFile> outputs = {}, const Reporting& reporting = {},
                          ProblemOutcome* outcome = nullptr);

}  // namespace latfit::program
