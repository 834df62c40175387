/*
 * Runs the problems of a command line and prints what came of them. A single problem on a terminal
 * gets the start-up screen; otherwise an ordered map hands the indices to worker threads, where
 * run_one turns each into its lines, and a second callback prints them and keeps the largest
 * status. With several problems on a terminal a progress line stands below the output, fed by two
 * atomic counters that the workers set.
 */
#include "program/run_problems.hpp"

#include <algorithm>  // for max, min
#include <atomic>
#include <chrono>
#include <exception>
#include <optional>
#include <thread>
#include <vector>

#include "driver/run_screen.hpp"
#include "parallel/ordered_map.hpp"
#include "program/measured_lines.hpp"
#include "program/problem_lines.hpp"
#include "program/progress_line.hpp"
#include "summary/summary.hpp"

namespace latfit::program {

namespace {

using Clock = std::chrono::steady_clock;

// Writes a problem's lines: errors first, even when quiet, then the output line unless quiet. The
// progress line is taken away beforehand, so that no line is printed onto the end of it; drawing
// it again is left to the caller.
class Printer {
 public:
  Printer(Environment& environment, const Options& options, ProgressLine* progress)
      : environment_(environment), options_(options), progress_(progress) {}

  void print(const ProblemLines& lines) {
    if (progress_ != nullptr) progress_->clear();
    for (const std::string& error : lines.errors) environment_.standard_error.write(error + "\n");
    if (!options_.quiet) environment_.standard_output.write(lines.output + "\n");
  }

 private:
  Environment& environment_;
  const Options& options_;
  ProgressLine* progress_;
};

// Runs the problem, then tells what came of it.
ProblemLines run_one(Environment& environment, const std::string& argument,
                     const driver::ProblemFiles& paths,
                     const driver::ProblemRunOptions& run_options, const Options& options) {
  try {
    // Asked first, so that a folder given as a PROBLEM is told as one and neither kind of run is
    // started for it.
    if (auto folder = folder_instead(argument, paths, options.format)) return std::move(*folder);
    if (runs_measured(paths, options))
      return tell_measured(
          paths, driver::run_measured(environment.files, paths, run_options, options.measured),
          telling(options));
    return tell(paths, driver::run_problem(environment.files, paths, run_options),
                telling(options));
  } catch (const std::exception& failure) {
    // Not a path of the run (memory exhausted): this problem fails, the others go on.
    const std::string reason = std::string("internal error: ") + failure.what();
    ProblemLines lines;
    lines.status = 255;
    lines.errors.push_back(paths.shown + ": " + reason);
    lines.output = options.format == OutputFormat::tsv ? summary::tsv_row(paths.shown, 255, reason)
                                                       : summary::summary_line(paths.shown, reason);
    return lines;
  }
}

// One problem with standard error a terminal: the start-up screen, as without arguments.
int run_on_screen(const std::string& argument, const driver::ProblemFiles& paths,
                  driver::ProblemRunOptions run_options, const Options& options,
                  Environment& environment) {
  console::AnsiRenderer renderer(environment.standard_error, *environment.terminal);
  driver::RunScreen screen(environment.standard_error, &renderer, environment.screen_dump);
  run_options.screen = &screen;
  ProblemLines lines;
  try {
    lines = run_one(environment, argument, paths, run_options, options);
  } catch (...) {
    // run_one already turns a std::exception from the run into status 255. What still arrives
    // here, such as an exception of another type, goes on up once the screen is left.
    screen.leave();
    throw;
  }
  Printer(environment, options, nullptr).print(lines);
  return lines.status;
}

}  // namespace

int run_problems(std::span<const std::string> arguments,
                 std::span<const driver::ProblemFiles> problems, const Options& options,
                 Environment& environment) {
  const std::size_t n = problems.size();
  const driver::ProblemRunOptions run_options = problem_run_options(options);
  const bool on_terminal = environment.terminal.has_value() && !options.no_screen;
  if (!options.quiet && options.format == OutputFormat::tsv)
    environment.standard_output.write(summary::tsv_header() + "\n");
  if (n == 1 && on_terminal)
    return run_on_screen(arguments[0], problems[0], run_options, options, environment);

  // hardware_concurrency may return 0 when the number is unknown; one worker is then used.
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // No more workers than problems: with jobs at 0, 8 cores and 3 problems this gives 3.
  const std::size_t workers =
      std::min(options.jobs == 0 ? cores : static_cast<std::size_t>(options.jobs), n);
  std::optional<ProgressLine> progress;
  if (n > 1 && on_terminal)
    progress.emplace(environment.standard_error, environment.terminal->columns);
  Printer printer(environment, options, progress ? &*progress : nullptr);
  // What the progress line tells: the problems finished and the last one begun. Problems
  // begin in order, so once `printed` are told the next has begun, or does now on this thread.
  std::atomic<std::size_t> finished{0}, begun_last{0};
  std::size_t printed = 0;
  const Clock::time_point start = Clock::now();
  const auto draw_progress = [&] {
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    // `printed` counts problems, so as an index it names the one after the last told: with 3 told
    // it is index 3, even if `begun_last` still holds 2. The cap keeps the index valid once all n
    // are told.
    const std::size_t begun = std::min(std::max(begun_last.load(), printed), n - 1);
    progress->draw(progress_text(finished.load(), n, problems[begun].shown, elapsed.count()));
  };

  int status = 0;
  parallel::MapSettings settings;
  settings.threads = workers;
  settings.window = 64 * workers;
  if (progress) settings.waiting = draw_progress;
  // Declared after what its callbacks capture by reference, so that it is destroyed before them.
  // `status` and `printed` are plain variables, unlike the two counters, and must stay out of the
  // worker callback.
  parallel::OrderedMap<std::size_t, ProblemLines> map(
      settings,
      [&](std::size_t& i) {
        begun_last.store(i);
        ProblemLines lines = run_one(environment, arguments[i], problems[i], run_options, options);
        finished.fetch_add(1);
        return lines;
      },
      [&](ProblemLines& lines) {
        printer.print(lines);
        status = std::max(status, lines.status);
        // After the last problem the line is not drawn again, as it would only be erased. Without
        // a progress line `printed` is not counted.
        if (progress && ++printed < n) draw_progress();
      });
  if (progress) draw_progress();
  for (std::size_t i = 0; i < n; ++i) map.push(i);
  map.finish();
  if (progress) progress->clear();
  return status;
}

}  // namespace latfit::program
