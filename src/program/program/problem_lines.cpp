#include "program/problem_lines.hpp"

#include <sys/stat.h>  // for stat

#include <optional>

#include "analysis/solution_analysis.hpp"
#include "driver/run.hpp"
#include "driver/side_file.hpp"
#include "records/failure.hpp"
#include "summary/summary.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

bool is_folder(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

std::string output_of(const std::string& shown, int status, const std::string& reason,
                      OutputFormat format) {
  return format == OutputFormat::tsv ? summary::tsv_row(shown, status, reason)
                                     : summary::summary_line(shown, reason);
}

std::string warning_line(const std::string& shown, const lattice::DataWarning& warning) {
  std::string line = "warning: " + shown;
  if (warning.line != 0) line += " line " + std::to_string(warning.line);
  return line + ": " + lattice::describe(warning);
}

}  // namespace

ProblemLines run_and_tell(driver::Files& files, const std::string& argument,
                          const driver::ProblemFiles& paths,
                          const driver::ProblemRunOptions& options, OutputFormat format,
                          std::span<const OutputFile> outputs, const Reporting& reporting,
                          ProblemOutcome* outcome) {
  ProblemLines lines;
  if (argument != paths.data && !exists(paths.data) && is_folder(argument)) {
    const std::string shown = text::printable(argument);
    const std::string reason = "is a folder, not a data file";
    lines.status = 1;
    lines.errors.push_back(shown + ": " + reason);
    lines.output = output_of(shown, lines.status, reason, format);
    if (outcome != nullptr) {
      outcome->run.status = lines.status;
      outcome->run.reason = reason;
    }
    return lines;
  }

  driver::ProblemRun run = driver::run_problem(files, paths, options);
  lines.status = run.status;
  for (const lattice::DataWarning& warning : run.warnings)
    lines.errors.push_back(warning_line(paths.shown, warning));
  for (const std::string& note : run.notes) {
    const std::size_t text = note.find_first_not_of(' ');
    lines.errors.push_back(paths.shown + ": " + note.substr(text == std::string::npos ? 0 : text));
  }
  std::optional<analysis::CellUncertainty> cell;
  std::optional<analysis::Diagnostics> diagnostics;
  std::optional<analysis::FiguresOfMerit> figures;
  if (!run.failure.empty()) {
    lines.errors.push_back(run.failure);
    lines.output = output_of(paths.shown, run.status, run.reason, format);
  } else {
    const lattice::Problem& problem = run.reading->problem;
    const lattice::Solution& solution = *run.solution;
    if (lattice::succeeded(solution)) {
      cell = analysis::propagate_cell_uncertainty(analysis::refined_tensor(problem, solution));
      if (reporting.diagnostics) {
        diagnostics = analysis::diagnose(problem, solution, reporting.limits);
        if (analysis::centring_fits(reporting.centring, problem.settings.ISYM)) {
          figures = analysis::figures_of_merit(problem, solution, *diagnostics, reporting.centring);
        } else {
          lines.errors.push_back(paths.shown +
                                 ": warning: centring R applies only to hexagonal axes (ISYM 7); "
                                 "no figures of merit");
        }
      }
    } else {
      lines.errors.push_back(paths.shown + ": " + summary::stop_reason(problem, solution));
    }
    const summary::SolvedProblem solved{problem,
                                        solution,
                                        cell ? *cell : analysis::CellUncertainty{},
                                        reporting.su_rule,
                                        diagnostics ? &*diagnostics : nullptr,
                                        figures ? &*figures : nullptr};
    if (reporting.output_line)
      lines.output = format == OutputFormat::tsv ? summary::tsv_row(paths.shown, solved)
                                                 : summary::summary_line(paths.shown, solved);
  }
  // The files asked for besides the reports, once the reports are whole.
  std::vector<std::string> messages;
  const ProblemResult result{paths,
                             run,
                             cell ? &*cell : nullptr,
                             diagnostics ? &*diagnostics : nullptr,
                             figures ? &*figures : nullptr,
                             reporting.su_rule,
                             &messages};
  for (const OutputFile& output : outputs) {
    const std::string path = output_path(paths, output.extension);
    try {
      if (output.stream != nullptr)
        driver::write_side_file(files, path, [&output, &result](const auto& sink) {
          return output.stream(result, sink);
        });
      else
        driver::write_side_file(files, path, output.text(result));
    } catch (const records::FileLayerError& failure) {
      lines.status = driver::kFileLayerFailure;
      lines.errors.push_back(paths.shown + ": " + text::printable(failure.what()));
    }
  }
  for (const std::string& message : messages) lines.errors.push_back(paths.shown + ": " + message);
  if (outcome != nullptr) {
    run.status = lines.status;
    outcome->run = std::move(run);
    outcome->cell = std::move(cell);
    outcome->diagnostics = std::move(diagnostics);
    outcome->figures = std::move(figures);
  }
  return lines;
}

}  // namespace latfit::program
