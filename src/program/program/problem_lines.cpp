/*
 * Turns the command line's options into the settings of a run, and a finished run into its exit
 * status, its error lines and its line for standard output. Nothing is printed here: the results
 * are returned as strings for the caller. problem_run_options() comes before a run and tell()
 * after it, and both take the rounding rule from telling(), so the files and the summary line
 * agree. folder_instead() covers an argument that names a folder, which gets lines of its own.
 */
#include "program/problem_lines.hpp"

#include <sys/stat.h>  // for stat

#include <algorithm>  // for find

#include "summary/summary.hpp"
#include "text/printable.hpp"
#include "version.hpp"

namespace latfit::program {

namespace {

// stat follows symbolic links, so a link to a folder counts as one. A path that can't be examined
// does not.
bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// True for a folder as well as a file, and false whenever stat fails, for instance on a folder
// that may not be searched.
bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

bool asked_for(const Options& options, OptionId file) {
  return std::find(options.output_files.begin(), options.output_files.end(), file) !=
         options.output_files.end();
}

std::string output_of(const std::string& shown, int status, const std::string& reason,
                      OutputFormat format) {
  return format == OutputFormat::tsv ? summary::tsv_row(shown, status, reason)
                                     : summary::summary_line(shown, reason);
}

}  // namespace

std::string warning_line(const std::string& shown, const lattice::DataWarning& warning) {
  std::string line = "warning: " + shown;
  if (warning.line != 0) line += " line " + std::to_string(warning.line);
  return line + ": " + lattice::describe(warning);
}

driver::ProblemRunOptions problem_run_options(const Options& options) {
  driver::ProblemRunOptions run;
  run.strict = options.strict;
  run.cif = asked_for(options, OptionId::cif);
  run.json = asked_for(options, OptionId::json);
  run.html = asked_for(options, OptionId::html);
  run.su_rule = telling(options).su_rule;
  run.version = kVersion;
  // Only what an output asked for shows: the summary line (M20 and the flagged count), the
  // JSON and the page; the page alone shows the correlations.
  const bool summary_line = !options.quiet && options.format == OutputFormat::summary;
  // With --quiet or tsv output, and neither JSON nor HTML asked for, this is false and the run is
  // not asked for diagnostics.
  run.analysis.diagnostics = summary_line || run.json || run.html;
  run.analysis.correlations = run.html;
  run.analysis.limits = {options.flag_leverage, options.flag_rstudent};
  // A letter that names no centring falls back to P, the option's default.
  run.analysis.centring =
      analysis::centring_from_letter(options.centring).value_or(analysis::Centring::P);
  return run;
}

Telling telling(const Options& options) {
  Telling how;
  how.format = options.format;
  // Any value other than 9 or 29 gives the rule of 19.
  how.su_rule = options.su_rule == 9    ? notation::SuRule::rule_of_9
                : options.su_rule == 29 ? notation::SuRule::rule_of_29
                                        : notation::SuRule::rule_of_19;
  return how;
}

// The error lines keep a fixed order: data warnings, notes, the failure or the reason for
// stopping, then what the side files reported.
ProblemLines tell(const driver::ProblemFiles& paths, const driver::ProblemRun& run,
                  const Telling& how) {
  ProblemLines lines;
  lines.status = run.status;
  for (const lattice::DataWarning& warning : run.warnings)
    lines.errors.push_back(warning_line(paths.shown, warning));
  for (const std::string& note : run.notes) {
    // Leading spaces are dropped from a note. One that is empty or all spaces gives npos, and
    // substr would throw on that, so it is kept whole from 0.
    const std::size_t text = note.find_first_not_of(' ');
    lines.errors.push_back(paths.shown + ": " + note.substr(text == std::string::npos ? 0 : text));
  }
  // The failure text is pushed as it stands, without the shown path in front. Only an empty
  // failure leads to the other branch, which dereferences the reading and the solution, so a run
  // without them must carry a failure.
  if (!run.failure.empty()) {
    lines.errors.push_back(run.failure);
    lines.output = output_of(paths.shown, run.status, run.reason, how.format);
  } else {
    const lattice::Problem& problem = run.reading->problem;
    const lattice::Solution& solution = *run.solution;
    // A solution that did not succeed gets its stop reason alone; the centring warning is
    // considered only for one that did.
    if (!lattice::succeeded(solution))
      lines.errors.push_back(paths.shown + ": " + summary::stop_reason(problem, solution));
    else if (how.centring_warning && run.analysis.centring_misfit)
      lines.errors.push_back(paths.shown +
                             ": warning: centring R applies only to hexagonal axes (ISYM 7); "
                             "no figures of merit");
    if (how.output_line)
      lines.output =
          how.format == OutputFormat::tsv
              ? summary::tsv_row(paths.shown, problem, solution, run.analysis, how.su_rule)
              : summary::summary_line(paths.shown, problem, solution, run.analysis, how.su_rule);
  }
  for (const std::string& failure : run.side_file_failures)
    lines.errors.push_back(paths.shown + ": " + failure);
  for (const std::string& notice : run.side_file_notices)
    lines.errors.push_back(paths.shown + ": " + notice);
  return lines;
}

std::optional<ProblemLines> folder_instead(const std::string& argument,
                                           const driver::ProblemFiles& paths, OutputFormat format) {
  // Gives nullopt, meaning carry on as usual, unless the argument is a folder and the data file
  // derived for it is absent. A folder "run1" beside an existing data file "run1.KVI" therefore
  // does not get in the way.
  if (argument == paths.data || exists(paths.data) || !is_folder(argument)) return std::nullopt;
  const std::string shown = text::printable(argument);
  const std::string reason = "is a folder, not a data file";
  ProblemLines lines;
  lines.status = 1;
  lines.errors.push_back(shown + ": " + reason);
  lines.output = output_of(shown, lines.status, reason, format);
  return lines;
}

}  // namespace latfit::program
