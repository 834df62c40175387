#include "driver/run.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "driver/report_commit.hpp"
#include "driver/road.hpp"
#include "driver/run_screen.hpp"
#include "driver/startup_screen.hpp"
#include "format/compiled_format.hpp"
#include "format/format.hpp"
#include "lattice/solve.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"
#include "text/printable.hpp"

namespace latfit::driver {

using namespace format::literals;

namespace {

std::string trimmed_name(const std::array<char, 40>& pname) {
  std::size_t length = pname.size();
  while (length > 0 && pname[length - 1] == ' ') --length;
  return std::string(pname.data(), length);
}

// Along the road, with the stop message and an invalid cell's reason on the screen; returns
// the exit status.
int solve_and_list(records::LineReader& input, ReportChannel& full, ReportChannel& brief,
                   RunScreen& screen) {
  Road road;
  read_data(input, road);
  solve_and_list(road, &full, &brief, screen.text());
  if (!road.stop_message.empty()) {
    screen.console().cls();
    screen.text().put(road.stop_message);
  }
  const lattice::Solution& solution = *road.solution;
  if (solution.invalid_cell) screen.text().put(lattice::describe(*solution.invalid_cell) + "\r\n");
  return lattice::succeeded(solution) ? kNormalEnd : kAborted;
}

}  // namespace

int run_latfit(Files& files, RunScreen& screen) {
  console::Console& console = screen.console();
  std::unique_ptr<ReportChannel> full, brief;
  // The common exit: cls, then the reports put in place, each ending with its last record.
  auto common_exit = [&](int status) {
    screen.dump();
    console.cls();
    commit_reports({full.get(), brief.get()});
    screen.leave();
    return status;
  };
  // No common exit: the report lines already written are kept (unless a report could not be
  // written: then neither is), the run ends at once.
  auto end_at_once = [&](const std::string& failure_report) {
    try {
      commit_reports({full.get(), brief.get()});
    } catch (const records::FileLayerError&) {
    }
    screen.dump();
    screen.leave(failure_report);
    return static_cast<int>(kFileLayerFailure);
  };

  try {
    draw_startup_screen(console);

    std::array<char, 40> pname;
    {
      // Closed once the name is read, so that the input file's reader reuses its memory.
      int error = 0;
      const auto memory_file = files.open_for_reading("darvelo.mem", error);
      if (!memory_file) {
        show_error_screen(console);
        screen.message(error_screen_line("darvelo.mem", error));
        return common_exit(kAborted);
      }
      records::LineReader memory("darvelo.mem", *memory_file);
      static constexpr auto& kName = "(a40)"_fmt;
      format::read(memory, kName, {std::span<char>(pname)}, false);
    }
    show_problem_name(console, pname);

    const std::string name = trimmed_name(pname);
    int error = 0;
    const auto input_file = files.open_for_reading(name + ".KVI", error);
    if (!input_file) {
      show_error_screen(console);
      screen.message(error_screen_line(name + ".KVI", error));
      return common_exit(kAborted);
    }
    records::LineReader input(name + ".KVI", *input_file);
    full = files.report(name + ".KVO");
    brief = files.report(name + ".KVR");

    return common_exit(solve_and_list(input, *full, *brief, screen));
  } catch (const records::FileLayerError& failure) {
    // The message may quote a name from the memory file, which must not act on a terminal.
    return end_at_once(text::printable(failure.what()) + "\r\n");
  } catch (const std::exception& failure) {
    // Not a path of the run (memory exhausted, a fault of the program): it still must not
    // take the report lines already written with it.
    return end_at_once("latfit: internal error: " + text::printable(failure.what()) + "\r\n");
  }
}

}  // namespace latfit::driver
