/*
 * Alternates between matching peaks to calculated lines and refining the cell on the matches,
 * starting with the peaks of lowest angle and doubling their number each round. An optional coarse
 * search first rescales the trial cell. The loop ends when two successive rounds over all peaks
 * agree, when the round limit is reached, or when line generation or refinement fails; only the
 * first sets converged. The Q limit is computed once, so every round generates lines over the same
 * range.
 */
#include "assignment/assignment_rounds.hpp"

#include <algorithm>  // for min_element, max_element, stable_sort, min
#include <cmath>      // for sin
#include <numbers>
#include <numeric>  // for iota

namespace latfit::assignment {

namespace {

// Q = 1/d² a little beyond the peak of highest angle.
double q_limit(std::span<const Peak> peaks, const Measurement& m, const RoundSettings& s) {
  if (m.variable == Variable::d_spacing) {
    // The highest angle belongs to the smallest d, so the comparison is reversed and max_element
    // returns the minimum.
    double d = std::max_element(peaks.begin(), peaks.end(), [](const Peak& x, const Peak& y) {
                 return x.position > y.position;
               })->position;
    // The margin is a fraction of d: 0.02 on d = 1 gives 0.98 and a limit of about 1.041. A margin
    // of 1 or more leaves no positive d and the limit becomes 0.
    d *= 1 - s.margin_d;
    return d > 0 ? 1 / (d * d) : 0;
  }
  const double t = std::max_element(peaks.begin(), peaks.end(), [](const Peak& x, const Peak& y) {
                     return x.position < y.position;
                   })->position;
  // Capping 2θ at 180 keeps θ within 90 degrees, beyond which the sine would fall and lower the
  // limit.
  const double theta = std::min(t + s.margin_two_theta, 180.0) * std::numbers::pi / 360;
  // At a given angle the shortest wavelength reaches the largest Q, so this limit covers the
  // others too.
  const double lambda = *std::min_element(m.wavelengths.begin(), m.wavelengths.end());
  return 4 * std::sin(theta) * std::sin(theta) / (lambda * lambda);
}

// Both lists must describe the same peaks in the same order, since the length of the first bounds
// the loop. Only the kind and the hkl and wavelength of the used candidate count; other changes do
// not delay convergence.
bool same_assignment(const std::vector<PeakAssignment>& x, const std::vector<PeakAssignment>& y) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (x[i].kind != y[i].kind) return false;
    const Candidate *a = x[i].used(), *b = y[i].used();
    if ((a == nullptr) != (b == nullptr)) return false;
    if (a != nullptr && (a->hkl != b->hkl || a->wavelength != b->wavelength)) return false;
  }
  return true;
}

}  // namespace

Rounds assign_in_rounds(std::span<const Peak> peaks, const symmetry::SpaceGroup& group,
                        const Measurement& measurement, const TrialCell& trial,
                        const MatchSettings& settings, const Refinement& refine,
                        const RoundSettings& round_settings) {
  Rounds out;
  out.cell = trial;
  // Sized before the first early return, so callers find one entry per peak even when nothing was
  // matched.
  out.assignments.assign(peaks.size(), PeakAssignment{});
  if (peaks.empty() ||
      (measurement.variable == Variable::two_theta && measurement.wavelengths.empty()))
    return out;
  const bool two_theta = measurement.variable == Variable::two_theta;
  std::vector<std::size_t> by_angle(peaks.size());
  std::iota(by_angle.begin(), by_angle.end(), std::size_t{0});
  std::stable_sort(by_angle.begin(), by_angle.end(), [&](std::size_t x, std::size_t y) {
    return two_theta ? peaks[x].position < peaks[y].position
                     : peaks[x].position > peaks[y].position;
  });
  const double q_max = q_limit(peaks, measurement, round_settings);
  if (round_settings.coarse) {
    const auto lines = generate_lines(group, trial.reciprocal_tensor, q_max);
    if (!lines) return out;
    // The coarse start searches about a zero of 0: the peaks are moved by the trial's.
    std::vector<Peak> moved(peaks.begin(), peaks.end());
    if (two_theta)
      for (Peak& p : moved) p.position -= trial.zero;
    // A scale of 2 doubles the edges and divides the tensor by 4. The zero found is relative to
    // the already shifted peaks, which is why it is added to the trial's zero below.
    out.coarse = coarse_start(moved, *lines, measurement, group, settings, *round_settings.coarse);
    // Edges times s: each element of the tensor over s².
    for (double& x : out.cell.reciprocal_tensor) x /= out.coarse->scale * out.coarse->scale;
    out.cell.zero += out.coarse->zero;
  }

  // At least one peak takes part, because doubling 0 would never reach the full set.
  std::size_t taking_part =
      std::min(peaks.size(), std::max<std::size_t>(1, round_settings.first_peaks));
  std::vector<PeakAssignment> previous;
  for (;;) {
    const auto lines = generate_lines(group, out.cell.reciprocal_tensor, q_max);
    if (!lines) return out;
    out.lines = *lines;
    MatchSettings s = settings;
    // The matching follows the current fit: each refined cell brings its own residual.
    s.rms_residual = out.cell.rms_residual;
    const auto positions = line_positions(out.lines, measurement, 1, out.cell.zero);
    std::vector<Peak> part;
    for (std::size_t j = 0; j < taking_part; ++j) part.push_back(peaks[by_angle[j]]);
    const auto matched = match_peaks(part, out.lines, positions, group, s);
    out.assignments.assign(peaks.size(), PeakAssignment{});
    // matched follows angle order, so by_angle maps each result back to the caller's peak. Peaks
    // not yet taking part keep the default assignment set just above.
    for (std::size_t j = 0; j < taking_part; ++j) out.assignments[by_angle[j]] = matched[j];

    const bool everyone = taking_part == peaks.size();
    if (everyone && !previous.empty() && same_assignment(previous, out.assignments)) {
      out.converged = true;
      return out;
    }
    // Tested after matching, so the assignments returned here belong to the returned cell. A limit
    // of 0 still gives one matching without a refinement.
    if (out.rounds == round_settings.max_rounds) return out;
    const auto refined = refine(peaks, out.assignments);
    if (!refined) return out;
    out.cell = *refined;
    ++out.rounds;
    // Partial rounds are not remembered, so convergence needs at least two rounds with all peaks.
    // With 40 peaks and a start of 10 the rounds take 10, 20, 40 and 40, and the fourth is the
    // first that can converge.
    if (everyone) previous = out.assignments;
    taking_part = std::min(peaks.size(), 2 * taking_part);
  }
}

}  // namespace latfit::assignment
