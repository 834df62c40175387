/*
 * Gives each peak the calculated lines that fall within its window and classes it by how many
 * there are. Positions must arrive in ascending order, since the window's lower edge and the
 * nearest neighbours are found by bisection. Peaks are handled independently, so two of them may
 * be given the same line, and the output keeps the order of the input.
 */
#include "assignment/peak_matching.hpp"

#include <algorithm>  // for lower_bound, max, stable_sort
#include <cmath>      // for fabs

namespace latfit::assignment {

namespace {

bool nearer(const Candidate& x, const Candidate& y) {
  const double dx = std::fabs(x.distance), dy = std::fabs(y.distance);
  return dx != dy ? dx < dy : x.line < y.line;
}

Candidate candidate(const LinePosition& p, std::span<const Line> lines, double observed) {
  return {p.line, p.wavelength, lines[p.line].hkl, p.position, observed - p.position};
}

}  // namespace

double match_window(const Peak& peak, const MatchSettings& s) {
  // A fixed tolerance replaces the whole rule, the recorded precision included. Without one, σ =
  // 0.01, a residual of 0.02 and a precision of 0.01 with the default multiples give max(0.03,
  // 0.08, 0.01) = 0.08.
  if (s.tolerance) return *s.tolerance;
  return std::max(
      {s.sigma_multiple * peak.sigma, s.rms_multiple * s.rms_residual, s.recorded_precision});
}

std::vector<PeakAssignment> match_peaks(std::span<const Peak> peaks, std::span<const Line> lines,
                                        std::span<const LinePosition> positions,
                                        const symmetry::SpaceGroup& group,
                                        const MatchSettings& settings) {
  std::vector<PeakAssignment> out;
  out.reserve(peaks.size());
  const auto by_position = [](const LinePosition& p, double x) { return p.position < x; };
  for (const Peak& peak : peaks) {
    PeakAssignment a;
    a.window = match_window(peak, settings);
    // Only a flag: the given indices have no influence on which lines are matched.
    a.given_hkl_absent = peak.given_hkl && group.is_absent(*peak.given_hkl);
    const auto first =
        std::lower_bound(positions.begin(), positions.end(), peak.position - a.window, by_position);
    for (auto p = first; p != positions.end() && p->position <= peak.position + a.window; ++p) {
      const Candidate c = candidate(*p, lines, peak.position);
      // Both wavelengths of one line in the window leave a single candidate, so the peak ends up
      // assigned rather than ambiguous.
      auto same = std::find_if(a.candidates.begin(), a.candidates.end(),
                               [&](const Candidate& x) { return x.line == c.line; });
      // An unresolved doublet is one line, taken at the first wavelength (Kα1): the cell is
      // refined on it, and a cell still in error may put Kα2 nearer.
      if (same == a.candidates.end())
        a.candidates.push_back(c);
      else if (c.wavelength < same->wavelength)
        *same = c;
    }
    std::stable_sort(a.candidates.begin(), a.candidates.end(), nearer);
    if (a.candidates.size() == 1) {
      a.kind = PeakKind::assigned;
    } else if (a.candidates.size() > 1) {
      a.kind = PeakKind::ambiguous;
      a.nearest_chosen = settings.nearest;
    } else if (!positions.empty()) {
      // The nearest line on either side of the peak.
      const auto at =
          std::lower_bound(positions.begin(), positions.end(), peak.position, by_position);
      // The kind stays unindexed here, so used() returns null and a refinement ignores this
      // candidate although it is listed.
      if (at != positions.end()) a.candidates.push_back(candidate(*at, lines, peak.position));
      if (at != positions.begin()) {
        const Candidate below = candidate(*(at - 1), lines, peak.position);
        if (a.candidates.empty() || nearer(below, a.candidates.front())) a.candidates = {below};
      }
    }
    out.push_back(std::move(a));
  }
  return out;
}

MatchCounts count_kinds(std::span<const PeakAssignment> assignments) {
  MatchCounts counts;
  for (const PeakAssignment& a : assignments) {
    // An ambiguous peak used with its nearest line still counts as ambiguous.
    if (a.kind == PeakKind::assigned) ++counts.assigned;
    if (a.kind == PeakKind::ambiguous) ++counts.ambiguous;
    if (a.kind == PeakKind::unindexed) ++counts.unindexed;
  }
  return counts;
}

}  // namespace latfit::assignment
