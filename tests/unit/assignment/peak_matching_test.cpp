#include "assignment/peak_matching.hpp"

#include <gtest/gtest.h>

#include "cell.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

using testing::bragg_two_theta;
using testing::kKAlpha1;
using testing::kKAlpha2;
using testing::reciprocal_tensor;

struct WindowCase {
  MatchSettings settings;
  double sigma;
  double window;
};

TEST(PeakMatching, Window) {
  MatchSettings fixed;
  fixed.tolerance = 0.05;
  MatchSettings rms;
  rms.rms_residual = 0.02;
  MatchSettings floor;
  floor.recorded_precision = 0.1;
  floor.rms_residual = 0.02;
  const WindowCase cases[] = {
      {MatchSettings{}, 0.01, 0.03},  // 3σ
      {rms, 0.01, 0.08},              // 4 × r.m.s. above 3σ
      {rms, 0.04, 0.12},              // 3σ above 4 × r.m.s.
      {floor, 0.01, 0.1},             // never below the recorded precision
      {fixed, 0.5, 0.05},             // a fixed tolerance is the window
  };
  for (const WindowCase& c : cases)
    EXPECT_DOUBLE_EQ(match_window({10, c.sigma, std::nullopt}, c.settings), c.window);
}

class CubicPattern : public ::testing::Test {
 protected:
  const symmetry::SpaceGroup group = *symmetry::find_space_group("Fm-3m").group;
  const std::array<double, 6> g = reciprocal_tensor(5.4309, 5.4309, 5.4309, 90, 90, 90);
  const std::vector<Line> lines = *generate_lines(group, g, 1.0);
  const Measurement measurement{Variable::two_theta, {kKAlpha1, kKAlpha2}};
  const std::vector<LinePosition> positions = line_positions(lines, measurement);

  PeakAssignment one(const Peak& peak, const MatchSettings& settings = {}) {
    return match_peaks(std::span(&peak, 1), lines, positions, group, settings).front();
  }
};

// At low angle the Kα1 and Kα2 lines of one h k l are both in the window: one line, taken at
// Kα1 even where Kα2 is nearer.
TEST_F(CubicPattern, UnresolvedDoubletIsOneLine) {
  const double t1 = bragg_two_theta(g, {1, 1, 1}, kKAlpha1);
  const double t2 = bragg_two_theta(g, {1, 1, 1}, kKAlpha2);
  ASSERT_LT(t2 - t1, 0.09);
  MatchSettings wide;
  wide.tolerance = 0.1;
  const PeakAssignment a = one({t2 - 0.01, 0.01, std::nullopt}, wide);
  EXPECT_EQ(a.kind, PeakKind::assigned);
  EXPECT_EQ(a.candidates.front().hkl, (Miller{1, 1, 1}));
  EXPECT_EQ(a.candidates.front().wavelength, 0u);
  EXPECT_NEAR(a.candidates.front().distance, t2 - 0.01 - t1, 1e-12);
}

// A peak between lines: unindexed, with the nearest line and its signed distance.
TEST_F(CubicPattern, UnindexedGetsNearestLine) {
  const double t220 = bragg_two_theta(g, {2, 2, 0}, kKAlpha2);
  const PeakAssignment a = one({t220 + 0.7, 0.01, std::nullopt});
  EXPECT_EQ(a.kind, PeakKind::unindexed);
  ASSERT_EQ(a.candidates.size(), 1u);
  EXPECT_EQ(a.candidates.front().hkl, (Miller{2, 2, 0}));
  EXPECT_EQ(a.candidates.front().wavelength, 1u);
  EXPECT_NEAR(a.candidates.front().distance, 0.7, 1e-9);
  EXPECT_EQ(a.used(), nullptr);
  // Below every line, the first one is the nearest.
  const PeakAssignment low = one({5, 0.01, std::nullopt});
  ASSERT_EQ(low.candidates.size(), 1u);
  EXPECT_EQ(low.candidates.front().hkl, (Miller{1, 1, 1}));
  // No lines at all: nothing to name.
  const PeakAssignment none =
      match_peaks(std::vector<Peak>{{20, 0.01, std::nullopt}}, lines, {}, group, {}).front();
  EXPECT_EQ(none.kind, PeakKind::unindexed);
  EXPECT_TRUE(none.candidates.empty());
}

// Two lines in a wide window: ambiguous, nearest first; "nearest" uses the nearer.
TEST_F(CubicPattern, AmbiguousAndNearest) {
  const double t311 = bragg_two_theta(g, {3, 1, 1}, kKAlpha1);
  const double t222 = bragg_two_theta(g, {2, 2, 2}, kKAlpha1);
  MatchSettings wide;
  wide.tolerance = (t222 - t311) * 0.8;
  const Peak peak{t311 + (t222 - t311) * 0.4, 0.01, std::nullopt};
  const PeakAssignment a = one(peak, wide);
  EXPECT_EQ(a.kind, PeakKind::ambiguous);
  ASSERT_GE(a.candidates.size(), 2u);
  EXPECT_EQ(a.candidates[0].hkl, (Miller{3, 1, 1}));
  EXPECT_EQ(a.used(), nullptr);
  wide.nearest = true;
  const PeakAssignment b = one(peak, wide);
  EXPECT_EQ(b.kind, PeakKind::ambiguous);
  ASSERT_NE(b.used(), nullptr);
  EXPECT_EQ(b.used()->hkl, (Miller{3, 1, 1}));
}

// A peak given with indices the group forbids is matched as any other, with a note.
TEST_F(CubicPattern, GivenAbsentIndexNoted) {
  const double t200 = bragg_two_theta(g, {2, 0, 0}, kKAlpha1);
  const std::vector<Peak> peaks = {{t200, 0.01, Miller{1, 0, 0}}, {t200, 0.01, Miller{2, 0, 0}}};
  const auto a = match_peaks(peaks, lines, positions, group, {});
  EXPECT_TRUE(a[0].given_hkl_absent);
  EXPECT_FALSE(a[1].given_hkl_absent);
  for (const PeakAssignment& x : a) {
    EXPECT_EQ(x.kind, PeakKind::assigned);
    EXPECT_EQ(x.candidates.front().hkl, (Miller{2, 0, 0}));
  }
  const MatchCounts counts = count_kinds(a);
  EXPECT_EQ(counts.assigned, 2);
  EXPECT_EQ(counts.ambiguous + counts.unindexed, 0);
}

// In d the lines are d = 1/√Q, scaled with the cell.
TEST_F(CubicPattern, SpacingVariable) {
  const Measurement in_d{Variable::d_spacing, {}};
  const auto at = line_positions(lines, in_d, 1.01);
  ASSERT_EQ(at.size(), lines.size());
  EXPECT_EQ(lines[at.back().line].hkl, (Miller{1, 1, 1}));
  EXPECT_NEAR(at.back().position, 1.01 * 5.4309 / std::sqrt(3.0), 1e-12);
}

}  // namespace
}  // namespace latfit::assignment
