// The analysis and the files for programs, on the triclinic benchmark problem (200
// reflections, the zero refined): the diagnostics with the figures of merit, the cell's
// s.u.s, and the CIF and JSON writers.
#include <benchmark/benchmark.h>

#include "analysis/analyse.hpp"
#include "analysis/solution_analysis.hpp"
#include "bench_data.hpp"
#include "cif/cif_writer.hpp"
#include "json/json_writer.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"

namespace {

struct Solved {
  latfit::lattice::DataFileReading reading;
  latfit::lattice::Solution solution;
};

const Solved& triclinic() {
  static const Solved solved = [] {
    const std::string text = latfit::bench::read_bench_file("TRICLINIC.KVI");
    latfit::records::TextSource in(text);
    latfit::records::LineReader lines("TRICLINIC.KVI", in);
    Solved s{latfit::lattice::read_data_file(lines), {}};
    s.solution = latfit::lattice::solve(s.reading.problem);
    return s;
  }();
  return solved;
}

void BM_Diagnostics(benchmark::State& state) {
  const Solved& s = triclinic();
  for (auto _ : state) {
    const auto d = latfit::analysis::diagnose(s.reading.problem, s.solution);
    const auto f = latfit::analysis::figures_of_merit(s.reading.problem, s.solution, d);
    benchmark::DoNotOptimize(d.reflections.data());
    benchmark::DoNotOptimize(&f);
  }
}
BENCHMARK(BM_Diagnostics)->Unit(benchmark::kMicrosecond);

void BM_CellUncertainty(benchmark::State& state) {
  const Solved& s = triclinic();
  for (auto _ : state) {
    const auto u = latfit::analysis::cell_uncertainty(s.reading.problem, s.solution);
    benchmark::DoNotOptimize(&u);
  }
}
BENCHMARK(BM_CellUncertainty)->Unit(benchmark::kMicrosecond);

void BM_CifAndJson(benchmark::State& state) {
  const Solved& s = triclinic();
  latfit::analysis::AnalysisRequest request;
  request.diagnostics = false;
  const auto analysis = latfit::analysis::analyse(s.reading.problem, s.solution, request);
  const latfit::notation::DocumentNames names{"TRICLINIC", "TRICLINIC.KVI"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string cif =
        latfit::cif::cif_document(names, s.reading.problem, s.solution, analysis);
    const std::string json =
        latfit::json::json_document(names, s.reading.problem, s.solution, analysis);
    bytes = cif.size() + json.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CifAndJson)->Unit(benchmark::kMicrosecond);

// As the command line writes them: the JSON with the diagnostics and figures of merit (made
// by the run for its summary line, so not timed), 200 KB with the CIF.
void BM_CifAndJsonAsCommandLine(benchmark::State& state) {
  const Solved& s = triclinic();
  const auto analysis = latfit::analysis::analyse(s.reading.problem, s.solution);
  const latfit::notation::DocumentNames names{"TRICLINIC", "TRICLINIC.KVI"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string cif =
        latfit::cif::cif_document(names, s.reading.problem, s.solution, analysis);
    const std::string json =
        latfit::json::json_document(names, s.reading.problem, s.solution, analysis);
    bytes = cif.size() + json.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CifAndJsonAsCommandLine)->Unit(benchmark::kMicrosecond);

}  // namespace
