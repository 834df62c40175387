#include "assignment/coarse_start.hpp"

#include <gtest/gtest.h>

#include "cell.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

using testing::bragg_two_theta;
using testing::kKAlpha1;
using testing::reciprocal_tensor;

// A monoclinic sample whose true cell is the trial cell's edges times `scale`, measured with
// a zero error `zero`: its peaks at the true lines.
struct Sample {
  const symmetry::SpaceGroup group = *symmetry::find_space_group("P 1 21/n 1").group;
  const std::array<double, 6> trial = reciprocal_tensor(7.312, 5.486, 9.875, 90, 104.35, 90);
  const Measurement measurement{Variable::two_theta, {kKAlpha1}};
  std::vector<Line> trial_lines = *generate_lines(group, trial, 0.5);
  std::vector<Peak> peaks;
  std::vector<Miller> truth;

  Sample(double scale, double zero) {
    std::array<double, 6> g = trial;
    for (double& x : g) x /= scale * scale;
    // Every fourth line below 2θ = 60°, in reverse order (input order is not angle order).
    for (std::size_t i = trial_lines.size(); i-- > 0;) {
      const double t = bragg_two_theta(g, trial_lines[i].hkl, kKAlpha1) + zero;
      if (i % 4 == 0 && t < 60) {
        peaks.push_back({t, 0.01, std::nullopt});
        truth.push_back(trial_lines[i].hkl);
      }
    }
  }
};

TEST(CoarseStart, FindsScaleAndZero) {
  const Sample sample(1.006, 0.12);
  const CoarseStart start = coarse_start(sample.peaks, sample.trial_lines, sample.measurement,
                                         sample.group, MatchSettings{});
  EXPECT_TRUE(start.searched);
  ASSERT_EQ(start.peaks.size(), 12u);
  EXPECT_NEAR(start.scale, 1.006, 5e-4);
  EXPECT_NEAR(start.zero, 0.12, 0.02);
  EXPECT_GE(start.matched, 10);
  int assigned = 0;
  for (std::size_t j = 0; j < start.peaks.size(); ++j) {
    // The subset is the lowest angles: each peak not in it lies above it.
    for (std::size_t i = 0; i < sample.peaks.size(); ++i) {
      if (std::find(start.peaks.begin(), start.peaks.end(), i) == start.peaks.end()) {
        EXPECT_GT(sample.peaks[i].position, sample.peaks[start.peaks[j]].position);
      }
    }
    const PeakAssignment& a = start.assignments[j];
    if (a.kind != PeakKind::assigned) continue;
    ++assigned;
    EXPECT_EQ(a.candidates.front().hkl, sample.truth[start.peaks[j]]);
  }
  EXPECT_GE(assigned, 8);
}

TEST(CoarseStart, GoodTrialCellIsNotSearched) {
  const Sample sample(1.0, 0.0);
  const CoarseStart start = coarse_start(sample.peaks, sample.trial_lines, sample.measurement,
                                         sample.group, MatchSettings{});
  EXPECT_FALSE(start.searched);
  EXPECT_EQ(start.scale, 1);
  EXPECT_EQ(start.zero, 0);
  EXPECT_EQ(start.matched, 12);
}

// In d there is no zero, and the lowest angles are the largest spacings.
TEST(CoarseStart, SpacingVariableSearchesScaleOnly) {
  const Sample sample(1.0, 0.0);
  std::vector<Peak> in_d;
  for (const Peak& p : sample.peaks) {
    const double d = kKAlpha1 / (2 * std::sin(p.position * std::numbers::pi / 360)) * 1.01;
    in_d.push_back({d, 2e-4, std::nullopt});
  }
  const CoarseStart start = coarse_start(in_d, sample.trial_lines, {Variable::d_spacing, {}},
                                         sample.group, MatchSettings{});
  EXPECT_TRUE(start.searched);
  EXPECT_NEAR(start.scale, 1.01, 2e-4);
  EXPECT_EQ(start.zero, 0);
  for (const std::size_t i : start.peaks)
    for (std::size_t j = 0; j < in_d.size(); ++j) {
      if (std::find(start.peaks.begin(), start.peaks.end(), j) == start.peaks.end()) {
        EXPECT_GT(in_d[i].position, in_d[j].position);
      }
    }
}

}  // namespace
}  // namespace latfit::assignment
