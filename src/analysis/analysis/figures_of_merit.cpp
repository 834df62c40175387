/*
 * Ranks the indexed lines by observed Q and derives two figures from the lowest ones, each
 * comparing the mean misfit with how many lines the cell could produce up to the last line used.
 * The de Wolff figure is made first, and the checks that only the Smith-Snyder figure needs come
 * after it, so a failure there still returns the first. Both counts come from the tensor and
 * centring through count_up_to.
 */
#include "analysis/figures_of_merit.hpp"

#include <algorithm>  // for stable_sort, min
#include <cmath>      // for fabs, isfinite
#include <cstddef>
#include <numeric>  // for iota

namespace latfit::analysis {

namespace {

constexpr std::size_t kDeWolffLines = 20;
constexpr std::size_t kSmithSnyderLines = 30;

// An empty result means the lines could not be generated, which is distinct from a count of zero;
// the caller then leaves that figure unset.
std::optional<int> count_up_to(const std::array<double, 6>& g, double q_max, Centring centring) {
  const auto lines = calculated_lines(g, q_max, centring);
  if (!lines) return std::nullopt;
  return static_cast<int>(lines->size());
}

}  // namespace

FiguresOfMerit figures_of_merit(const std::vector<IndexedLine>& lines,
                                const std::array<double, 6>& reciprocal_tensor, int isym,
                                Centring centring) {
  FiguresOfMerit out;
  if (lines.empty() || !centring_fits(centring, isym)) return out;
  for (const IndexedLine& line : lines)
    if (!std::isfinite(line.q_obs) || !std::isfinite(line.q_calc)) return out;

  // By Q, which for one wavelength is by angle; ties keep card order.
  std::vector<std::size_t> order(lines.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t x, std::size_t y) { return lines[x].q_obs < lines[y].q_obs; });

  const std::size_t nm = std::min(kDeWolffLines, lines.size());
  double sum_dq = 0;
  for (std::size_t j = 0; j < nm; ++j)
    sum_dq += std::fabs(lines[order[j]].q_obs - lines[order[j]].q_calc);
  const double q_last = lines[order[nm - 1]].q_obs;
  if (const auto count = count_up_to(reciprocal_tensor, q_last, centring)) {
    DeWolffFigure m;
    m.lines = static_cast<int>(nm);
    m.q_last = q_last;
    m.mean_abs_delta_q = sum_dq / static_cast<double>(nm);
    m.calculated_lines = *count;
    // With Q_N = 0.5, a mean misfit of 0.0001 and 25 calculated lines this is 0.5 / (2 · 0.0001 ·
    // 25) = 100.
    m.value = q_last / (2 * m.mean_abs_delta_q * static_cast<double>(*count));
    out.de_wolff = m;
  }

  // The factors are compared exactly, so lines count as one wavelength only when they carry the
  // identical value.
  const double q_factor = lines.front().q_factor;
  for (const IndexedLine& line : lines)
    if (line.q_factor != q_factor || !std::isfinite(line.delta_two_theta)) return out;
  if (!std::isfinite(q_factor)) return out;
  const std::size_t nf = std::min(kSmithSnyderLines, lines.size());
  double sum_dtt = 0;
  for (std::size_t j = 0; j < nf; ++j) sum_dtt += std::fabs(lines[order[j]].delta_two_theta);
  if (const auto count = count_up_to(reciprocal_tensor, lines[order[nf - 1]].q_obs, centring)) {
    SmithSnyderFigure f;
    f.lines = static_cast<int>(nf);
    f.mean_abs_delta_two_theta = sum_dtt / static_cast<double>(nf);
    f.possible_lines = *count;
    f.value =
        (1 / f.mean_abs_delta_two_theta) * (static_cast<double>(nf) / static_cast<double>(*count));
    out.smith_snyder = f;
  }
  return out;
}

}  // namespace latfit::analysis
