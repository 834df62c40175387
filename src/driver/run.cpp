#include "driver/run.hpp"

#include <array>
#include <exception>
#include <memory>
#include <string>

#include "cell/tencom.hpp"
#include "driver/channels.hpp"
#include "driver/idash.hpp"
#include "driver/run_screen.hpp"
#include "driver/startup_screen.hpp"
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "input/data_file.hpp"
#include "input/problem.hpp"
#include "records/failure.hpp"
#include "records/line_reader.hpp"
#include "refine/crystal_systems.hpp"
#include "refine/refinement.hpp"
#include "results/correction_statistics.hpp"
#include "results/direct_cell.hpp"
#include "results/fit.hpp"
#include "results/observation_table.hpp"

namespace latfit {

using namespace format::literals;

namespace {

std::string trimmed_name(const std::array<char, 40>& pname) {
  std::size_t length = pname.size();
  while (length > 0 && pname[length - 1] == ' ') --length;
  return std::string(pname.data(), length);
}

// Everything the run computes, in the order the steps hand it on.
struct RunData {
  Control control;
  Constraints constraints;
  Reflections reflections;
  Refinement refinement;
  Tencom tencom;
  Fit fit;
  std::int32_t headings_written = 0;
};

void compute(records::LineReader& input, Channels& channels, RunData& run) {
  read_data_file(input, channels, run.control, run.constraints, run.reflections);
  refine(run.control, run.constraints, run.reflections, channels, run.tencom, run.refinement);
  write_observation_table(run.control, run.reflections, run.refinement, run.tencom, channels,
                          run.headings_written, run.fit);
  write_correction_statistics(run.control, run.refinement, run.fit, channels, run.tencom);
  write_cells(run.fit, channels, run.tencom);

  static constexpr auto& kNormalEnd = "(1X,33A4/1X,10HNORMAL END)"_fmt;
  std::array<format::Item, 33> rule;
  for (std::size_t i = 0; i < rule.size(); ++i) rule[i] = IDASH[i];
  format::write(channels.full, kNormalEnd, rule);
}

}  // namespace

int run_latfit(Files& files, RunScreen& screen) {
  console::Console& console = screen.console();
  std::unique_ptr<ReportChannel> full, brief;
  // The common exit: cls, then every open file closed so each report ends with its last record.
  auto common_exit = [&](int status) {
    screen.dump();
    console.cls();
    if (full) full->close();
    if (brief) brief->close();
    screen.leave();
    return status;
  };
  // No common exit: the report lines already written are kept, the run ends at once.
  auto end_at_once = [&](const std::string& failure_report) {
    try {
      if (full) full->flush();
      if (brief) brief->flush();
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
      const auto memory_file = files.open_for_reading("darvelo.mem");
      if (!memory_file) {
        screen.fatal_messages() += show_error_screen(console);
        return common_exit(kAborted);
      }
      records::LineReader memory("darvelo.mem", *memory_file);
      static constexpr auto& kName = "(a40)"_fmt;
      format::read(memory, kName, {std::span<char>(pname)}, false);
    }
    show_problem_name(console, pname);

    const std::string name = trimmed_name(pname);
    const auto input_file = files.open_for_reading(name + ".KVI");
    if (!input_file) {
      screen.fatal_messages() += show_error_screen(console);
      return common_exit(kAborted);
    }
    records::LineReader input(name + ".KVI", *input_file);
    full = files.report(name + ".KVO");
    brief = files.report(name + ".KVR");

    Channels channels{*full, *brief, screen.text(), console, &screen.fatal_messages()};
    auto run = std::make_unique<RunData>();
    try {
      compute(input, channels, *run);
    } catch (const RunAborted&) {
      return common_exit(kAborted);
    }
    return common_exit(kNormalEnd);
  } catch (const records::FileLayerError& failure) {
    return end_at_once(std::string(failure.what()) + "\r\n");
  } catch (const std::exception& failure) {
    // Not a path of the run (memory exhausted, a fault of the program): it still must not
    // take the report lines already written with it.
    return end_at_once(std::string("latfit: internal error: ") + failure.what() + "\r\n");
  }
}

}  // namespace latfit
