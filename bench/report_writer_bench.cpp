// Rendering the observation table's rows, the bulk of both reports: the full report's
// "(3I5,6(2X,F11.3),2F11.3)" and the short report's "(3I4,5(2X,F10.3))", over the values of
// the triclinic problem's 200 reflections.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "bench_data.hpp"
#include "format/format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"

namespace {

// One row's values: the three indices go out as integers, the eight floats in fixed-point fields.
struct Row {
  std::int32_t h, k, l;
  float obs, true_angle, calc, delta, esd, ratio, d_obs, d_calc;
};

// Values like the table's: the cards' angles, a zero of 0.039 degrees, small residuals.
std::vector<Row> table_rows() {
  const std::string deck = latfit::bench::card_deck(200);
  std::vector<Row> rows;
  std::size_t start = 0;
  // Steps past the two header lines, leaving start at the first character of the first card.
  for (int line = 0; line < 2; ++line) start = deck.find("\r\n", start) + 2;
  while (start < deck.size()) {
    // The loop relies on each card ending in "\r\n", which is also where card_deck cuts its
    // copies.
    const std::size_t end = deck.find("\r\n", start);
    const std::string card = deck.substr(start, end - start);
    start = end + 2;
    Row r{};
    // The offsets follow the card layout (15X,3F4.0,3F10.6): indices at 15, 19 and 23, each four
    // wide, then the angle at 27, ten wide. stoi skips leading blanks and stops at a decimal
    // point, but throws on a field that is all blank.
    r.h = std::stoi(card.substr(15, 4));
    r.k = std::stoi(card.substr(19, 4));
    r.l = std::stoi(card.substr(23, 4));
    r.obs = std::stof(card.substr(27, 10));
    r.true_angle = r.obs - 0.039f;
    // The angle in degrees goes to sin as if it were radians. Only a spread of signs and sizes is
    // wanted: residuals within 0.004 either way, hence ratios within 0.04.
    r.delta = static_cast<float>(std::sin(static_cast<double>(r.obs))) * 0.004f;
    r.calc = r.true_angle - r.delta;
    r.esd = 0.1f;
    r.ratio = r.delta / r.esd;
    // The factor is pi/360, which halves 2-theta and turns it into radians in one step. For a true
    // angle of 30 degrees s is 0.2588, and the next line gives d = 1.54056 / 0.5176 = 2.976.
    const float s = static_cast<float>(std::sin(static_cast<double>(r.true_angle * 0.008726647f)));
    r.d_obs = 1.54056f / (2.0f * s);
    r.d_calc = r.d_obs * 1.0001f;
    rows.push_back(r);
  }
  return rows;
}

void BM_RenderFullRow(benchmark::State& state) {
  static const latfit::format::Format kFullRow("(3I5,6(2X,F11.3),2F11.3)");
  const std::vector<Row> rows = table_rows();
  std::string out;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const Row& r : rows) {
      // Emptied for each row, so that out.size() below counts this row alone.
      out.clear();
      // The order must match the format: three integers for 3I5, six floats for the repeated
      // group, two for the last 2F11.3. A row is 15 + 6 * 13 + 22 = 115 columns wide.
      const std::array<latfit::format::Item, 11> items{
          r.h, r.k, r.l, r.obs, r.true_angle, r.calc, r.delta, r.esd, r.ratio, r.d_obs, r.d_calc};
      latfit::format::render(out, kFullRow, items);
      bytes += static_cast<std::int64_t>(out.size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
  // The bytes were summed over every iteration, so they go in as they are, while the row count
  // above is per iteration and has to be multiplied.
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RenderFullRow)->Unit(benchmark::kMicrosecond);

void BM_RenderBriefRow(benchmark::State& state) {
  static const latfit::format::Format kBriefRow("(3I4,5(2X,F10.3))");
  const std::vector<Row> rows = table_rows();
  std::string out;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const Row& r : rows) {
      out.clear();
      // Eight items for 3I4 and the five repeated groups, 12 + 5 * 12 = 72 columns. The true angle
      // comes after the residual here, not next to the observed one as in the full row.
      const std::array<latfit::format::Item, 8> items{r.h,    r.k,     r.l,          r.obs,
                                                      r.calc, r.delta, r.true_angle, r.ratio};
      latfit::format::render(out, kBriefRow, items);
      bytes += static_cast<std::int64_t>(out.size());
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_RenderBriefRow)->Unit(benchmark::kMicrosecond);

// The same rows through a channel, as the table writes them: one record string per row.
void BM_WriteFullRowToChannel(benchmark::State& state) {
  static const latfit::format::Format kFullRow("(3I5,6(2X,F11.3),2F11.3)");
  const std::vector<Row> rows = table_rows();
  latfit::records::StringChannel channel;
  for (auto _ : state) {
    // Without this the text would grow with every iteration, and later ones would time a larger
    // string.
    channel.text.clear();
    for (const Row& r : rows) {
      latfit::format::write(
          channel, kFullRow,
          {r.h, r.k, r.l, r.obs, r.true_angle, r.calc, r.delta, r.esd, r.ratio, r.d_obs, r.d_calc});
    }
    benchmark::DoNotOptimize(channel.text.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_WriteFullRowToChannel)->Unit(benchmark::kMicrosecond);

}  // namespace
