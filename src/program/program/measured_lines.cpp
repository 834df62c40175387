#include "program/measured_lines.hpp"

#include "measured_summary/measured_summary.hpp"
#include "summary/summary.hpp"

namespace latfit::program {

bool runs_measured(const driver::ProblemFiles& paths, const Options& options) {
  return options.measured.requested || driver::is_peak_list(paths.data);
}

ProblemLines tell_measured(const driver::ProblemFiles& paths, const driver::MeasuredRun& run,
                           const Telling& how) {
  ProblemLines lines;
  lines.status = run.status;
  lines.errors = run.read_errors;
  for (const lattice::DataWarning& warning : run.card_warnings)
    lines.errors.push_back(warning_line(paths.shown, warning));
  if (!run.failure.empty()) {
    lines.errors.push_back(run.failure);
    if (how.output_line) lines.output = summary::summary_line(paths.shown, run.reason);
  } else {
    for (const measured::Warning& warning : run.result->warnings)
      lines.errors.push_back("warning: " + paths.shown + ": " + warning.text);
    for (const measured::TermComparison& comparison : run.result->comparisons)
      lines.errors.push_back(paths.shown + ": " + measured_summary::comparison_text(comparison));
    // A refinement stopped short of converging has said so among its warnings.
    if (!measured_summary::has_figures(*run.result))
      lines.errors.push_back(paths.shown + ": " + measured_summary::stop_text(*run.result));
    if (how.output_line)
      lines.output =
          measured_summary::summary_line(paths.shown, *run.problem, *run.result, how.su_rule);
  }
  for (const std::string& failure : run.side_file_failures)
    lines.errors.push_back(paths.shown + ": " + failure);
  return lines;
}

}  // namespace latfit::program
