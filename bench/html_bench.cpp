// The HTML report's page writer alone on the triclinic benchmark problem (200 reflections):
// the problem is solved and analysed once, outside the timing, as the page takes those values.
// BM_HtmlPageAnalysis times that analysis (cell s.u.s, diagnostics, M20 and F30,
// correlations) for comparison.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_data.hpp"
#include "html/html_report.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"

namespace {

struct Solved {
  latfit::lattice::Problem problem;
  latfit::lattice::Solution solution;
};

Solved solved_triclinic() {
  const std::string text = latfit::bench::read_bench_file("TRICLINIC.KVI");
  latfit::records::TextSource in(text);
  latfit::records::LineReader lines("TRICLINIC.KVI", in);
  const latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines);
  return {reading.problem, latfit::lattice::solve(reading.problem)};
}

void BM_HtmlPage(benchmark::State& state) {
  const Solved s = solved_triclinic();
  const auto analysis = latfit::analysis::analyse(s.problem, s.solution);
  latfit::html::PageContext context;
  context.input_name = "TRICLINIC.KVI";
  context.date = "2026-01-01";
  context.version = "1.1.0";
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = latfit::html::html_report(s.problem, s.solution, analysis, context);
    bytes += page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
// On a shared machine the fastest of several repetitions says most about the code.
double fastest(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

BENCHMARK(BM_HtmlPage)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

void BM_HtmlPageAnalysis(benchmark::State& state) {
  const Solved s = solved_triclinic();
  for (auto _ : state) {
    const auto analysis = latfit::analysis::analyse(s.problem, s.solution);
    benchmark::DoNotOptimize(analysis.diagnostics->reflections.data());
  }
}
BENCHMARK(BM_HtmlPageAnalysis)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

}  // namespace
