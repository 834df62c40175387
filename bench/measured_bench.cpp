// The measured-variable refinement (zero and displacement, in 2θ) against the present solve()
// on the same 50 lines: the first 50 reflections of the triclinic benchmark problem.
#include <benchmark/benchmark.h>

#include "bench_data.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "measured/from_cards.hpp"
#include "measured/refinement.hpp"

namespace {

constexpr std::int32_t kLines = 50;

// Reads the whole file, then lowers reflection_count so that only the first kLines reflections are
// refined. The log is the caller's because from_cards needs it together with the problem.
latfit::lattice::DataFileReading fifty_lines(latfit::lattice::CardLog& log) {
  const std::string text = latfit::bench::read_bench_file("TRICLINIC.KVI");
  latfit::records::TextSource in(text);
  latfit::records::LineReader lines("TRICLINIC.KVI", in);
  latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines, log);
  reading.problem.reflection_count = kLines;
  return reading;
}

void BM_SolveFiftyLines(benchmark::State& state) {
  latfit::lattice::CardLog log;
  const latfit::lattice::DataFileReading reading = fifty_lines(log);
  for (auto _ : state) {
    const latfit::lattice::Solution solution = latfit::lattice::solve(reading.problem);
    if (solution.stop != latfit::lattice::Stop::none) {
      // SkipWithError marks the run as failed but does not leave a range-based loop, so the break
      // is needed.
      state.SkipWithError("the problem did not solve");
      break;
    }
    benchmark::DoNotOptimize(solution.direct_cell.cell);
  }
}
BENCHMARK(BM_SolveFiftyLines)->Unit(benchmark::kMicrosecond);

void BM_MeasuredZeroDisplacementFiftyLines(benchmark::State& state) {
  latfit::lattice::CardLog log;
  const latfit::lattice::DataFileReading reading = fifty_lines(log);
  // The conversion is done once, outside the timing. The radius and the list of refined terms set
  // below replace what it returned.
  auto [problem, request] = latfit::measured::from_cards(reading.problem, log);
  problem.radius = 240.0;
  request.refine = {latfit::measured::Term::zero, latfit::measured::Term::displacement};
  for (auto _ : state) {
    const latfit::measured::Result result = latfit::measured::refine(problem, request);
    // Two reasons count as a finished refinement; with any other the time would not be that of a
    // full fit.
    if (result.stop != latfit::measured::StopReason::converged &&
        result.stop != latfit::measured::StopReason::precision_limit) {
      state.SkipWithError("the refinement did not converge");
      break;
    }
    benchmark::DoNotOptimize(result.cells.direct.parameter);
    // Overwritten on each pass, so the counter shows the iterations of the last refinement, not a
    // sum.
    state.counters["iterations"] = result.iterations;
  }
}
BENCHMARK(BM_MeasuredZeroDisplacementFiftyLines)->Unit(benchmark::kMicrosecond);

}  // namespace
