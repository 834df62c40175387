/*
 * Finds a common scale of the cell and a 2θ zero at which the lowest-angle peaks meet calculated
 * lines. The trial cell is scored first and kept as it is when enough of those peaks have a line
 * in their window; otherwise a grid of scales and zeros is scored and the best point is taken.
 * Scoring only counts matches and sums distances; the assignments come from one call of
 * match_peaks at the chosen point. The score's binary search needs ascending positions, which
 * line_positions provides.
 */
#include "assignment/coarse_start.hpp"

#include <algorithm>  // for sort, min, max, lower_bound
#include <cmath>      // for ceil, sin, tan
#include <limits>
#include <numbers>
#include <numeric>  // for iota

namespace latfit::assignment {

namespace {

struct Score {
  int matched = 0;
  double misfit = 0;
  bool better_than(const Score& other) const {
    return matched != other.matched ? matched > other.matched : misfit < other.misfit;
  }
};

// Of the subset shifted by -zero, how many have a line within their window, and how far the
// nearest lines are.
Score score(const std::vector<Peak>& subset, const std::vector<double>& windows,
            const std::vector<double>& sorted_positions, double zero) {
  Score s;
  for (std::size_t i = 0; i < subset.size(); ++i) {
    // Shifting the peak by -zero gives the same distance as adding zero to every line, so one
    // sorted list serves every zero tried at a scale.
    const double x = subset[i].position - zero;
    const auto at = std::lower_bound(sorted_positions.begin(), sorted_positions.end(), x);
    double nearest = std::numeric_limits<double>::infinity();
    if (at != sorted_positions.end()) nearest = *at - x;
    if (at != sorted_positions.begin()) nearest = std::min(nearest, x - *(at - 1));
    if (nearest <= windows[i]) {
      ++s.matched;
      s.misfit += (nearest / windows[i]) * (nearest / windows[i]);
    }
  }
  return s;
}

// The lines whose Q is below the subset's largest Q at the grid's widest scale and zero.
std::vector<Line> lines_near(const std::vector<Peak>& subset, const std::vector<double>& windows,
                             std::span<const Line> lines, const Measurement& m,
                             const CoarseSearch& search) {
  double q_max = 0;
  for (std::size_t i = 0; i < subset.size(); ++i) {
    double q = 0;
    if (m.variable == Variable::d_spacing) {
      // The small-d end of the window gives the largest Q; when it reaches zero or below, the
      // limit becomes infinite and no line is dropped.
      const double d = subset[i].position - windows[i];
      q = d > 0 ? 1 / (d * d) : std::numeric_limits<double>::infinity();
    } else {
      const double t = std::min(subset[i].position + windows[i] + search.zero_range, 180.0);
      const double s = std::sin(t * std::numbers::pi / 360);
      for (const double lambda : m.wavelengths) q = std::max(q, 4 * s * s / (lambda * lambda));
    }
    q_max = std::max(q_max, q);
  }
  // Scaling the edges by s divides a line's Q by s², so a line beyond the limit by up to (1 +
  // scale_range)² can still come into reach: 1.0404 times for a range of 0.02.
  q_max *= (1 + search.scale_range) * (1 + search.scale_range);
  std::vector<Line> out;
  for (const Line& line : lines)
    if (!(line.q > q_max)) out.push_back(line);
  return out;
}

// 0, +1, -1, +2, -2, ...: the grid walked from its centre outwards.
int walk(int i) {
  return i % 2 == 1 ? (i + 1) / 2 : -(i / 2);
}

}  // namespace

CoarseStart coarse_start(std::span<const Peak> peaks, std::span<const Line> lines,
                         const Measurement& measurement, const symmetry::SpaceGroup& group,
                         const MatchSettings& settings, const CoarseSearch& search) {
  const bool two_theta = measurement.variable == Variable::two_theta;
  CoarseStart out;
  // Lowest angle: smallest 2θ, or largest d; ties by input order.
  out.peaks.resize(peaks.size());
  std::iota(out.peaks.begin(), out.peaks.end(), std::size_t{0});
  std::stable_sort(out.peaks.begin(), out.peaks.end(), [&](std::size_t x, std::size_t y) {
    return two_theta ? peaks[x].position < peaks[y].position
                     : peaks[x].position > peaks[y].position;
  });
  out.peaks.resize(std::min(out.peaks.size(), search.low_angle_peaks));
  std::vector<Peak> subset;
  std::vector<double> windows;
  for (const std::size_t i : out.peaks) {
    subset.push_back(peaks[i]);
    windows.push_back(match_window(peaks[i], settings));
  }
  // Only the lines that can reach the subset at some point of the grid are placed at each.
  const std::vector<Line> near = lines_near(subset, windows, lines, measurement, search);
  const auto positions_at = [&](double scale) {
    std::vector<double> xs;
    for (const LinePosition& p : line_positions(near, measurement, scale)) xs.push_back(p.position);
    return xs;
  };

  Score best = score(subset, windows, positions_at(1), 0);
  // With 12 peaks and a fraction of 0.5, 6 matched keep the trial cell and 5 start the search.
  if (subset.empty() ||
      !(best.matched < search.search_below * static_cast<double>(subset.size()))) {
    out.matched = best.matched;
    out.assignments =
        match_peaks(subset, lines, line_positions(lines, measurement), group, settings);
    return out;
  }

  out.searched = true;
  double narrowest = std::numeric_limits<double>::infinity(), far = 0;
  for (std::size_t i = 0; i < subset.size(); ++i) {
    narrowest = std::min(narrowest, windows[i]);
    far = std::max(far, two_theta ? std::tan(subset[i].position * std::numbers::pi / 360)
                                  : subset[i].position);
  }
  // d(2θ)/d(scale) = -2 tan θ radians; d(d)/d(scale) = d.
  const double rate = two_theta ? 2 * far * 180 / std::numbers::pi : far;
  const auto steps = [&](double range, double wanted) {
    if (!(range > 0) || !(wanted > 0)) return std::pair(0, 0.0);
    // Capped in double: a tiny window must not overflow the conversion.
    const int n = static_cast<int>(
        std::min(static_cast<double>(std::max(search.max_steps, 1)), std::ceil(range / wanted)));
    return std::pair(n, range / n);
  };
  // For a highest peak at 2θ = 60° the rate is about 66.2° per unit of scale. With a narrowest
  // window of 0.05° the wanted step is 0.025 / 66.2 ≈ 0.00038, so a range of 0.02 takes 53 steps
  // either side; the zero, over 0.5°, takes 20.
  const auto [scale_steps, scale_step] = steps(search.scale_range, 0.5 * narrowest / rate);
  const auto [zero_steps, zero_step] = steps(two_theta ? search.zero_range : 0, 0.5 * narrowest);

  double best_scale = 1, best_zero = 0;
  for (int i = 0; i <= 2 * scale_steps; ++i) {
    const double scale = 1 + walk(i) * scale_step;
    const std::vector<double> xs = positions_at(scale);
    for (int j = 0; j <= 2 * zero_steps; ++j) {
      const double zero = walk(j) * zero_step;
      const Score s = score(subset, windows, xs, zero);
      // The comparison is strict, so on a tie the earlier point stays: the trial cell first, then
      // the smaller change of scale, then the smaller zero.
      if (s.better_than(best)) {
        best = s;
        best_scale = scale;
        best_zero = zero;
      }
    }
  }
  out.scale = best_scale;
  out.zero = best_zero;
  out.matched = best.matched;
  // Matched against the full lines, not `near`, so that Candidate::line indexes what the caller
  // passed in. The entries run parallel to out.peaks.
  out.assignments = match_peaks(
      subset, lines, line_positions(lines, measurement, best_scale, best_zero), group, settings);
  return out;
}

}  // namespace latfit::assignment
