/*
 * Two tests drive assign_in_rounds with peaks computed from a known cell, so the expected indices
 * and tensor are exact. One passes refine_monoclinic as the refinement callback and checks that
 * repeated matching and refining recovers the true cell; the other passes a callback that yields
 * no cell and checks how the rounds end. Neither passes round settings, so only the trial cell and
 * the match settings steer the start.
 */
#include "assignment/assignment_rounds.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "cell.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

using testing::bragg_two_theta;
using testing::kKAlpha1;
using testing::kKAlpha2;
using testing::reciprocal_tensor;

// A candidate's wavelength field indexes this list: 0 is Kα1, 1 is Kα2.
const Measurement kDoublet{Variable::two_theta, {kKAlpha1, kKAlpha2}};

// A stand-in for the program's refinement: unit-weight least squares of Q on g11 g22 g33 g13
// (monoclinic, unique axis b) over the used peaks, zero fixed at 0, solved by elimination.
std::optional<TrialCell> refine_monoclinic(std::span<const Peak> peaks,
                                           std::span<const PeakAssignment> assignments) {
  // Normal equations with the right-hand side as fifth column, summed peak by peak.
  double n[4][5] = {};
  int used = 0;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const Candidate* c = assignments[i].used();
    if (c == nullptr) continue;
    ++used;
    const double s = std::sin(peaks[i].position * std::numbers::pi / 360);
    const double lambda = kDoublet.wavelengths[c->wavelength];
    const double q = 4 * s * s / (lambda * lambda);
    const double h = c->hkl[0], k = c->hkl[1], l = c->hkl[2];
    // The cross term carries a 2 because g13 enters Q as 2·g13·h·l.
    const double row[4] = {h * h, k * k, l * l, 2 * h * l};
    for (int a = 0; a < 4; ++a) {
      for (int b = 0; b < 4; ++b) n[a][b] += row[a] * row[b];
      n[a][4] += row[a] * q;
    }
  }
  // Four unknowns need at least four peaks; with fewer the matrix is singular and the divisions
  // below fail.
  if (used < 4) return std::nullopt;
  for (int p = 0; p < 4; ++p)
    for (int r = 0; r < 4; ++r) {
      if (r == p) continue;
      // The factor is held in a constant because the inner loop overwrites n[r][p]. Clearing each
      // column above and below the pivot leaves a diagonal matrix, so each unknown is one
      // division.
      const double f = n[r][p] / n[p][p];
      for (int c = 0; c < 5; ++c) n[r][c] -= f * n[p][c];
    }
  TrialCell cell;
  // The tensor order is g11 g22 g33 g12 g13 g23, so the fourth unknown goes to slot 4 and the two
  // zeros are g12 and g23.
  cell.reciprocal_tensor = {
      n[0][4] / n[0][0], n[1][4] / n[1][1], n[2][4] / n[2][2], 0, n[3][4] / n[3][3], 0};
  // The residual is taken in degrees 2θ, the unit of the peak positions, although the fit itself
  // minimises in Q.
  double sum = 0;
  for (std::size_t i = 0; i < peaks.size(); ++i)
    if (const Candidate* c = assignments[i].used()) {
      const double d = peaks[i].position - bragg_two_theta(cell.reciprocal_tensor, c->hkl,
                                                           kDoublet.wavelengths[c->wavelength]);
      sum += d * d;
    }
  cell.rms_residual = std::sqrt(sum / used);
  return cell;
}

// A monoclinic pattern to 2θ = 110° with Kα2 peaks, from a trial cell 0.3 % off: the rounds
// converge on the true indices and the true cell.
TEST(AssignmentRounds, ConvergeFromACellOffByThreeTenthsOfAPercent) {
  const symmetry::SpaceGroup group = *symmetry::find_space_group("P 1 21/n 1").group;
  const auto truth = reciprocal_tensor(7.312, 5.486, 9.875, 90, 104.35, 90);
  // Q up to 1.4 reaches past the 110° cut, which lies near Q = 1.13 for Kα1.
  const auto lines = *generate_lines(group, truth, 1.4);
  std::vector<Peak> peaks;
  std::vector<std::pair<Miller, std::size_t>> indices;
  // Taking every third line leaves many calculated lines without a peak, so wrong matches are
  // possible.
  for (std::size_t i = 0; i < lines.size(); i += 3)
    for (std::size_t w = 0; w < 2; ++w) {
      const double t = bragg_two_theta(truth, lines[i].hkl, kDoublet.wavelengths[w]);
      if (!(t <= 110) || (w == 1 && t < 50)) continue;
      peaks.push_back({t, 0.005, std::nullopt});
      indices.emplace_back(lines[i].hkl, w);
    }
  ASSERT_GT(peaks.size(), 60u);
  TrialCell trial;
  // Longer edges divide the whole tensor by 1.003². A line at 20° moves by about 0.06° and one at
  // 110° by about 0.49°, far more than 3σ = 0.015°.
  trial.reciprocal_tensor =
      reciprocal_tensor(7.312 * 1.003, 5.486 * 1.003, 9.875 * 1.003, 90, 104.35, 90);
  const Rounds rounds =
      assign_in_rounds(peaks, group, kDoublet, trial, MatchSettings{}, refine_monoclinic);
  EXPECT_TRUE(rounds.converged);
  EXPECT_GE(rounds.rounds, 2);
  EXPECT_LE(rounds.rounds, 20);
  int assigned = 0;
  for (std::size_t i = 0; i < peaks.size(); ++i) {
    const PeakAssignment& a = rounds.assignments[i];
    EXPECT_NE(a.kind, PeakKind::unindexed) << peaks[i].position;
    // Ambiguous peaks are tolerated but not compared; the count below keeps the loop from passing
    // with few comparisons.
    if (a.kind != PeakKind::assigned) continue;
    ++assigned;
    EXPECT_EQ(a.candidates.front().hkl, indices[i].first) << peaks[i].position;
    EXPECT_EQ(a.candidates.front().wavelength, indices[i].second) << peaks[i].position;
  }
  EXPECT_GT(assigned, static_cast<int>(peaks.size()) / 2);
  // The peaks carry no noise, so correct indices reproduce the true tensor to rounding.
  for (std::size_t e = 0; e < 6; ++e)
    EXPECT_NEAR(rounds.cell.reciprocal_tensor[e], truth[e], 1e-9) << e;
}

// A refinement that gives no cell stops the rounds with what the trial cell matched.
TEST(AssignmentRounds, RefinementWithoutCellStops) {
  const symmetry::SpaceGroup group = *symmetry::find_space_group("Fm-3m").group;
  const auto g = reciprocal_tensor(5.43, 5.43, 5.43, 90, 90, 90);
  const std::vector<Peak> peaks = {{bragg_two_theta(g, {1, 1, 1}, kKAlpha1), 0.01, std::nullopt},
                                   {bragg_two_theta(g, {2, 2, 0}, kKAlpha1), 0.01, std::nullopt}};
  TrialCell trial;
  trial.reciprocal_tensor = g;
  const auto none = [](std::span<const Peak>, std::span<const PeakAssignment>) {
    return std::optional<TrialCell>{};
  };
  const Rounds rounds = assign_in_rounds(peaks, group, kDoublet, trial, MatchSettings{}, none);
  EXPECT_FALSE(rounds.converged);
  EXPECT_EQ(rounds.rounds, 0);
  // The match made with the trial cell is still returned, here for the second peak.
  EXPECT_EQ(rounds.assignments[1].candidates.front().hkl, (Miller{2, 2, 0}));
}

}  // namespace
}  // namespace latfit::assignment
