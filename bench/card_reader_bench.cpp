// Reading a million reflection cards: the card statement alone, and the data file reader
// (which reads every card, keeping the first 200).
#include <benchmark/benchmark.h>

#include "bench_data.hpp"
#include "format/format.hpp"
#include "lattice/data_file.hpp"
#include "records/line_reader.hpp"

namespace {

constexpr std::size_t kCards = 1000000;

// The deck is built on the first call and then shared. Both benchmarks call this before their
// loops, so making the million cards is not timed.
const std::string& deck() {
  static const std::string text = latfit::bench::card_deck(kCards);
  return text;
}

void BM_ReadCards(benchmark::State& state) {
  const std::string& text = deck();
  // The two header cards are skipped by reading them as text.
  static const latfit::format::Format kCard("(15X,3F4.0,3F10.6)");
  // A1 takes one character from the first header card and the slash moves on to the second, so the
  // next read starts at the first reflection card.
  static const latfit::format::Format kHeader("(A1/A1)");
  std::int64_t cards = 0;
  for (auto _ : state) {
    latfit::records::TextSource in(text);
    latfit::records::LineReader lines("BENCH.KVI", in);
    char c0 = 0, c1 = 0;
    latfit::format::read(lines, kHeader, {std::span<char>(&c0, 1), std::span<char>(&c1, 1)}, false);
    float h = 0, k = 0, l = 0, two_theta = 0, esd = 0, lambda = 0;
    float sum = 0.0f;
    // The card format skips 15 columns, then h, k and l take four columns each (16 to 27) and
    // two_theta, esd and lambda ten each (28 to 57). An outcome other than done ends the pass.
    while (latfit::format::read(lines, kCard, {&h, &k, &l, &two_theta, &esd, &lambda}, true) ==
           latfit::format::ReadOutcome::done) {
      sum += two_theta;
      ++cards;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  // The count has been adding up over all passes, so unlike the byte count it is not multiplied by
  // the iterations.
  state.SetItemsProcessed(cards);
}
BENCHMARK(BM_ReadCards)->Unit(benchmark::kMillisecond);

void BM_ReadDataFile(benchmark::State& state) {
  const std::string& text = deck();
  for (auto _ : state) {
    latfit::records::TextSource in(text);
    latfit::records::LineReader lines("BENCH.KVI", in);
    const latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines);
    benchmark::DoNotOptimize(reading.problem.reflection_count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCards));
}
BENCHMARK(BM_ReadDataFile)->Unit(benchmark::kMillisecond);

}  // namespace
