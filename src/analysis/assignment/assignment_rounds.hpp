// Rounds of "generate lines, match, refine" from a trial cell until the assignment no longer
// changes. The refinement is the caller's, passed in: it takes the peaks and their current
// assignment and returns the refined cell, so any refinement (the card deck's, a refinement
// in the measured variable) can drive the rounds.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "assignment/coarse_start.hpp"

namespace latfit::assignment {

struct TrialCell {
  std::array<double, 6> reciprocal_tensor{};  // g11 g22 g33 g12 g13 g23
  double zero = 0;                            // 2θ zero, degrees (2θ true = 2θ obs - zero)
  double rms_residual = 0;  // of the fit that gave the cell, for the window; 0 before one
};

// A peak is used in the fit when assignments[i].used() is not null.
using Refinement =
    std::function<std::optional<TrialCell>(std::span<const Peak>, std::span<const PeakAssignment>)>;

struct RoundSettings {
  int max_rounds = 20;
  // The first round matches this many of the lowest-angle peaks, each later round twice as
  // many, until every peak takes part: the cell improves before the high angles, where its
  // error moves the lines most, are matched.
  std::size_t first_peaks = 12;
  double margin_two_theta = 1;  // lines are generated this far (degrees) beyond the last peak
  double margin_d = 0.02;       // or this fraction of the smallest d below it
  // Begin with the coarse start: the trial cell scaled and its zero moved by what it finds.
  std::optional<CoarseSearch> coarse;
};

struct Rounds {
  TrialCell cell;  // the last refined cell (the trial cell if none)
  // One a peak, in input order, at `cell`; a peak that had not yet taken part when the
  // rounds stopped is unindexed with no candidate.
  std::vector<PeakAssignment> assignments;
  std::vector<Line> lines;            // the lines they index
  int rounds = 0;                     // refinements done
  std::optional<CoarseStart> coarse;  // what the coarse start found, when it ran
  // Every peak took part and a round left the assignment as it was. False when the rounds
  // ran out or the refinement gave no cell (it stops the rounds), or the lines could not be
  // generated.
  bool converged = false;
};

Rounds assign_in_rounds(std::span<const Peak> peaks, const symmetry::SpaceGroup& group,
                        const Measurement& measurement, const TrialCell& trial,
                        const MatchSettings& settings, const Refinement& refine,
                        const RoundSettings& round_settings = {});

}  // namespace latfit::assignment
