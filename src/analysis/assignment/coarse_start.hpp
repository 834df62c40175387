// The coarse start of an assignment from a trial cell: the lowest-angle peaks first, where an
// error of the cell moves the lines least, and when fewer than half of them find a line, the
// common scale of the cell and the zero that match the most of them.
#pragma once

#include <vector>

#include "assignment/peak_matching.hpp"

namespace latfit::assignment {

struct CoarseSearch {
  std::size_t low_angle_peaks = 12;  // how many of the lowest-angle peaks to match
  double scale_range = 0.02;         // the cell edges times 1 ± this
  double zero_range = 0.5;           // degrees either side of 0 (2θ only)
  int max_steps = 200;               // grid steps either side of the centre, per axis
  // The grid is searched when fewer than this fraction of the subset find a line. With a
  // Kα doublet and a cell off by about the doublet's separation, each Kα1 peak can sit on a
  // Kα2 line with the Kα2 peaks left over: exactly half match, and only a fraction of 1
  // searches then.
  double search_below = 0.5;
};

struct CoarseStart {
  double scale = 1;
  double zero = 0;
  bool searched = false;           // the trial cell matched too few, so the grid was searched
  int matched = 0;                 // peaks of the subset with a line in their window
  std::vector<std::size_t> peaks;  // the subset, indices into the peaks given
  std::vector<PeakAssignment> assignments;  // the subset's, at scale and zero
};

// The grid steps the scale by what moves the subset's highest-angle line by half the
// narrowest window, and the zero by half that window (coarsened to max_steps each side).
// Points with more peaks matched win; among those, the smaller sum of (distance / window)²
// to the nearest line; then the point met first, the grid being walked from the trial cell
// outwards, so the result is deterministic. lines must reach a little beyond the subset at
// the largest scale.
CoarseStart coarse_start(std::span<const Peak> peaks, std::span<const Line> lines,
                         const Measurement& measurement, const symmetry::SpaceGroup& group,
                         const MatchSettings& settings, const CoarseSearch& search = {});

}  // namespace latfit::assignment
