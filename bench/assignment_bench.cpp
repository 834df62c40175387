// The assignment of indices on a monoclinic pattern of 200 peaks (P 1 21/n 1, Cu Kα1 and
// Kα2, to 2θ = 120°): generating the lines, placing them, matching the peaks; the coarse
// start's grid search from a cell 1 % off with a zero error.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "assignment/coarse_start.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace {

using namespace latfit::assignment;

constexpr double kKAlpha1 = 1.540598, kKAlpha2 = 1.544426;

// a = 7.312, b = 5.486, c = 9.875 Å, β = 104.35°.
std::array<double, 6> monoclinic_tensor() {
  const double a = 7.312, b = 5.486, c = 9.875, beta = 104.35 * std::numbers::pi / 180;
  const double s2 = std::sin(beta) * std::sin(beta);
  return {1 / (a * a * s2), 1 / (b * b), 1 / (c * c * s2), 0, -std::cos(beta) / (a * c * s2), 0};
}

struct Pattern {
  latfit::symmetry::SpaceGroup group = *latfit::symmetry::find_space_group("P 1 21/n 1").group;
  std::array<double, 6> g = monoclinic_tensor();
  Measurement measurement{Variable::two_theta, {kKAlpha1, kKAlpha2}};
  double q_max = 4 * std::pow(std::sin(121 * std::numbers::pi / 360), 2) / (kKAlpha1 * kKAlpha1);
  std::vector<Peak> peaks;

  Pattern() {
    const auto lines = *generate_lines(group, g, q_max);
    const auto positions = line_positions(lines, measurement);
    // 200 of the lines' Kα1 and Kα2 positions below 120°, spread over the pattern.
    const std::size_t step = positions.size() / 200;
    for (std::size_t i = 0; peaks.size() < 200 && i < positions.size(); i += step)
      peaks.push_back({positions[i].position + 0.002, 0.01, std::nullopt});
  }
};

const Pattern& pattern() {
  static const Pattern p;
  return p;
}

void BM_AssignMonoclinic200(benchmark::State& state) {
  const Pattern& p = pattern();
  for (auto _ : state) {
    const auto lines = generate_lines(p.group, p.g, p.q_max);
    const auto positions = line_positions(*lines, p.measurement);
    const auto assignments = match_peaks(p.peaks, *lines, positions, p.group, MatchSettings{});
    benchmark::DoNotOptimize(assignments.data());
  }
  state.counters["lines"] = static_cast<double>(generate_lines(p.group, p.g, p.q_max)->size());
}
BENCHMARK(BM_AssignMonoclinic200)->Unit(benchmark::kMicrosecond);

void BM_CoarseStartMonoclinic(benchmark::State& state) {
  const Pattern& p = pattern();
  std::array<double, 6> trial = p.g;
  for (double& x : trial) x *= 1.01 * 1.01;  // the edges 1 % short
  std::vector<Peak> shifted = p.peaks;
  for (Peak& peak : shifted) peak.position += 0.2;
  const auto lines = *generate_lines(p.group, trial, p.q_max);
  for (auto _ : state) {
    const CoarseStart start = coarse_start(shifted, lines, p.measurement, p.group, MatchSettings{});
    benchmark::DoNotOptimize(start.scale);
  }
}
BENCHMARK(BM_CoarseStartMonoclinic)->Unit(benchmark::kMicrosecond);

}  // namespace
