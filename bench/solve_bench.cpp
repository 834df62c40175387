// solve() alone on the triclinic benchmark problem (200 reflections, 2-theta zero refined
// in up to five cycles): no files, no reports.
#include <benchmark/benchmark.h>

#include "bench_data.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"

namespace {

void BM_Solve(benchmark::State& state) {
  const std::string text = latfit::bench::read_bench_file("TRICLINIC.KVI");
  latfit::records::TextSource in(text);
  latfit::records::LineReader lines("TRICLINIC.KVI", in);
  const latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines);
  for (auto _ : state) {
    const latfit::lattice::Solution solution = latfit::lattice::solve(reading.problem);
    if (solution.stop != latfit::lattice::Stop::none) {
      state.SkipWithError("the problem did not solve");
      break;
    }
    benchmark::DoNotOptimize(solution.direct_cell.cell);
  }
}
BENCHMARK(BM_Solve)->Unit(benchmark::kMicrosecond);

}  // namespace
