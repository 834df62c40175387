// Parsing format descriptions: a short card description, a table row with a repeated group,
// and a long heading of literal text.
#include <benchmark/benchmark.h>

#include "format/format.hpp"

namespace {

void parse(benchmark::State& state, const char* description) {
  for (auto _ : state) {
    latfit::format::Format format(description);
    benchmark::DoNotOptimize(format.elements().data());
  }
}

BENCHMARK_CAPTURE(parse, card, "(15X,3F4.0,3F10.6)");
BENCHMARK_CAPTURE(parse, full_row, "(3I5,6(2X,F11.3),2F11.3)");
BENCHMARK_CAPTURE(parse, header,
                  "(1X,28HLATTICE CONSTANT REFINEMENT./17H THE SYMMETRY IS ,3A4/18H THE "
                  "WAVELENGTH IS,F10.5,27H ANGSTROM WITH AN E.S.D. OF,F10.5)");

}  // namespace
