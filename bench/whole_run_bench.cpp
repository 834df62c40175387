// A whole run of the triclinic problem (200 reflections, 2-theta zero refined in up to five
// cycles) over files held in memory: reading, refinement and both reports.
#include <benchmark/benchmark.h>

#include "bench_data.hpp"
#include "console/text_output.hpp"
#include "driver/files.hpp"
#include "driver/run.hpp"
#include "driver/run_screen.hpp"

namespace {

void BM_WholeRun(benchmark::State& state) {
  latfit::driver::MemoryFiles files;
  files.contents["darvelo.mem"] = latfit::bench::read_bench_file("darvelo.mem");
  files.contents["TRICLINIC.KVI"] = latfit::bench::read_bench_file("TRICLINIC.KVI");
  std::size_t report_bytes = 0;
  for (auto _ : state) {
    latfit::console::StringOutput standard_error;
    latfit::driver::RunScreen screen(standard_error, nullptr);
    if (latfit::driver::run_latfit(files, screen) != latfit::driver::kNormalEnd) {
      state.SkipWithError("the run did not end normally");
      break;
    }
    report_bytes = files.contents["TRICLINIC.KVO"].size() + files.contents["TRICLINIC.KVR"].size();
  }
  state.counters["report_bytes"] = static_cast<double>(report_bytes);
}
BENCHMARK(BM_WholeRun)->Unit(benchmark::kMicrosecond);

}  // namespace
