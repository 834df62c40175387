#include "driver/problem_run.hpp"

#include <algorithm>  // for min
#include <array>
#include <cerrno>
#include <cstring>  // for strerror
#include <exception>

#include "driver/crlf_source.hpp"
#include "driver/report_commit.hpp"
#include "driver/road.hpp"
#include "driver/run.hpp"
#include "driver/side_files.hpp"
#include "driver/startup_screen.hpp"
#include "records/channel.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"
#include "text/printable.hpp"

namespace latfit::driver {

namespace {

// The screen channel's lines are kept for the messages, and drawn on the display too when
// there is one.
class ScreenLines : public records::Channel {
 public:
  explicit ScreenLines(RunScreen* screen) : screen_(screen) {}
  void put(std::string_view records) override {
    text_.append(records);
    if (screen_ != nullptr) screen_->text().put(records);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text_.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text::printable(std::string_view(text_).substr(start, end - start)));
    return lines;
  }

 private:
  RunScreen* screen_;
  std::string text_;
};

// The name line shows the problem's name as the memory file would give it.
std::array<char, 40> screen_name(std::string_view name) {
  std::array<char, 40> pname;
  pname.fill(' ');
  name.copy(pname.data(), std::min(name.size(), pname.size()));
  return pname;
}

void fail(ProblemRun& run, const ProblemFiles& paths, int status, std::string message) {
  run.status = status;
  // Each message begins with the path it is about.
  if (message.compare(0, paths.shown.size(), paths.shown) != 0 ||
      (message.compare(paths.shown.size(), 2, ", ") != 0 &&
       message.compare(paths.shown.size(), 2, ": ") != 0)) {
    message = paths.shown + ": " + message;
  }
  run.failure = text::printable(message);
  run.reason = run.failure.substr(paths.shown.size() + 2);
}

struct Reports {
  std::unique_ptr<ReportChannel> full, brief;
};

int read_solve_and_list(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options,
                        ProblemRun& run, Reports& reports, ScreenLines& screen_lines) {
  int error = 0;
  const auto source = files.open_for_reading(paths.data, error);
  if (!source) {
    if (options.screen != nullptr) show_error_screen(options.screen->console());
    fail(run, paths, kAborted,
         error == EISDIR ? "is a folder, not a data file"
                         : std::string("cannot open the data file: ") + std::strerror(error));
    return kAborted;
  }
  CrLfSource cr_lf(paths.shown, *source);
  records::LineReader input(paths.shown, cr_lf);
  read_data(input, run);
  if (options.strict && !run.warnings.empty()) {
    const std::size_t n = run.warnings.size();
    fail(run, paths, kAborted,
         "stopped by --strict: " + std::to_string(n) + (n == 1 ? " warning" : " warnings"));
    return kAborted;
  }

  // Without reports nothing is laid out: of the listing, only the notes are kept.
  if (options.reports) {
    reports.full = files.report(paths.full);
    reports.brief = files.report(paths.brief);
  }
  solve_and_list(run, reports.full.get(), reports.brief.get(), screen_lines);
  if (!options.reports) return lattice::succeeded(*run.solution) ? kNormalEnd : kAborted;
  // The stop message is on the full report, and the summary gives the reason; it goes to the
  // display only, as on the memory file's path.
  if (!run.stop_message.empty() && options.screen != nullptr) {
    options.screen->console().cls();
    options.screen->text().put(run.stop_message);
  }
  commit_reports({reports.full.get(), reports.brief.get()});
  return lattice::succeeded(*run.solution) ? kNormalEnd : kAborted;
}

}  // namespace

ProblemRun run_problem(Files& files, const ProblemFiles& paths, const ProblemRunOptions& options) {
  ProblemRun run;
  RunScreen* screen = options.screen;
  if (screen != nullptr) {
    draw_startup_screen(screen->console());
    show_problem_name(screen->console(), screen_name(paths.name));
  }
  ScreenLines screen_lines(screen);
  Reports reports;
  // Lines due before a failure of the data file stay; a report that cannot be written drops
  // both, and the old ones stay.
  const auto keep_written_lines = [&reports] {
    try {
      commit_reports({reports.full.get(), reports.brief.get()});
    } catch (const records::FileLayerError&) {
    }
  };
  try {
    run.status = read_solve_and_list(files, paths, options, run, reports, screen_lines);
  } catch (const records::FileLayerError& failure) {
    keep_written_lines();
    fail(run, paths, kFileLayerFailure, failure.what());
  } catch (const std::exception& failure) {
    // Not a path of the run (memory exhausted, a fault of the program); the lines already
    // written stay, and the other problems go on.
    keep_written_lines();
    fail(run, paths, kFileLayerFailure, std::string("internal error: ") + failure.what());
  }
  run.notes = screen_lines.lines();
  if (screen != nullptr) {
    screen->dump();
    screen->console().cls();
    screen->leave();
  }
  // Once the reports are whole (or could not be), the figures every other output shows, and
  // those outputs.
  if (run.solution != nullptr)
    run.analysis = analysis::analyse(run.reading->problem, *run.solution, options.analysis);
  write_side_files(files, paths, options, run);
  return run;
}

}  // namespace latfit::driver
