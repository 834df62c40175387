// Matching observed peaks to calculated lines in the measured variable: each peak is
// assigned (one line in its window), ambiguous (two or more) or unindexed (none).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "assignment/line_positions.hpp"

namespace latfit::assignment {

struct Peak {
  double position = 0;              // 2θ (degrees) or d (Å), as the lines
  double sigma = 0;                 // its standard uncertainty, same unit
  std::optional<Miller> given_hkl;  // indices that came with the peak, if any
};

struct MatchSettings {
  // A fixed window half-width in the measured variable; when absent the window of a peak is
  // the larger of sigma_multiple σ and rms_multiple times rms_residual, and never below
  // recorded_precision.
  std::optional<double> tolerance;
  double sigma_multiple = 3;
  double rms_multiple = 4;
  double rms_residual = 0;        // of the last fit, in the measured variable
  double recorded_precision = 0;  // the step the positions were written with
  // An ambiguous peak is used with its nearest line.
  bool nearest = false;
};

enum class PeakKind { assigned, ambiguous, unindexed };

struct Candidate {
  std::size_t line = 0;        // into the lines
  std::size_t wavelength = 0;  // into Measurement::wavelengths: 1 is a Kα2 line
  Miller hkl{};
  double position = 0;
  double distance = 0;  // observed - calculated
};

struct PeakAssignment {
  PeakKind kind = PeakKind::unindexed;
  double window = 0;  // the half-width used
  // Assigned: the line. Ambiguous: every line in the window, nearest first (a line seen at
  // two wavelengths counts once, at the first of them, Kα1 before Kα2). Unindexed: the
  // nearest line, if any.
  std::vector<Candidate> candidates;
  // The peak's given indices are ones the space group forbids.
  bool given_hkl_absent = false;
  // Ambiguous, and used with its nearest line because MatchSettings::nearest was set.
  bool nearest_chosen = false;

  // The line a refinement uses: the assigned one, or the nearest chosen; else none.
  const Candidate* used() const {
    return kind == PeakKind::assigned || nearest_chosen ? &candidates.front() : nullptr;
  }
};

double match_window(const Peak& peak, const MatchSettings& settings);

// positions as line_positions gives them (ordered by position), lines the ones they index.
std::vector<PeakAssignment> match_peaks(std::span<const Peak> peaks, std::span<const Line> lines,
                                        std::span<const LinePosition> positions,
                                        const symmetry::SpaceGroup& group,
                                        const MatchSettings& settings);

struct MatchCounts {
  int assigned = 0;
  int ambiguous = 0;
  int unindexed = 0;
};

MatchCounts count_kinds(std::span<const PeakAssignment> assignments);

}  // namespace latfit::assignment
