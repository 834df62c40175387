#include "analysis/figures_of_merit.hpp"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

#include "analysis/calculated_lines.hpp"

namespace latfit::analysis {
namespace {

// Primitive cubic, a = 6 Å: Q = N / 36 with N = h² + k² + l². Below N = 36 no sum of three
// squares gives 7, 15, 23, 28 or 31 (4^a (8b + 7)), so the first 30 lines are
//   N = 1 2 3 4 5 6 8 9 10 11 12 13 14 16 17 18 19 20 21 22 | 24 25 26 27 29 30 32 33 34 35,
// 20 of them up to N = 22 and 30 up to N = 35, each one line however many h k l give it
// (N = 9: 3 0 0 and 2 2 1). The observed Q is off by ∓1e-4 (odd lines low, even high, so the
// 20th and 30th lie above their calculated Q) and 2θ by ∓0.02°.
constexpr std::array<int, 30> kCubicN = {1,  2,  3,  4,  5,  6,  8,  9,  10, 11,
                                         12, 13, 14, 16, 17, 18, 19, 20, 21, 22,
                                         24, 25, 26, 27, 29, 30, 32, 33, 34, 35};
constexpr double kA2 = 36;
constexpr std::array<double, 6> kCubicTensor = {1 / kA2, 1 / kA2, 1 / kA2, 0, 0, 0};
constexpr double kQFactor = 4 / (1.5406 * 1.5406);

std::vector<IndexedLine> cubic_lines(std::size_t count) {
  std::vector<IndexedLine> lines;
  for (std::size_t j = 0; j < count; ++j) {
    const double sign = j % 2 == 0 ? -1 : 1;
    const double q = kCubicN[j] / kA2;
    lines.push_back({q + sign * 1e-4, q, sign * 0.02, kQFactor});
  }
  // Card order is not angle order.
  std::swap(lines[0], lines[count - 1]);
  std::swap(lines[3], lines[count / 2]);
  return lines;
}

TEST(FiguresOfMerit, CubicAnchorCountedByHand) {
  const FiguresOfMerit fom = figures_of_merit(cubic_lines(30), kCubicTensor, 9);
  ASSERT_TRUE(fom.de_wolff);
  EXPECT_EQ(fom.de_wolff->lines, 20);
  EXPECT_EQ(fom.de_wolff->calculated_lines, 20);
  EXPECT_DOUBLE_EQ(fom.de_wolff->q_last, 22 / kA2 + 1e-4);
  EXPECT_NEAR(fom.de_wolff->mean_abs_delta_q, 1e-4, 1e-15);
  // M20 = (22/36 + 1e-4) / (2 · 1e-4 · 20)
  EXPECT_NEAR(fom.de_wolff->value, 152.8027777777778, 1e-9);

  ASSERT_TRUE(fom.smith_snyder);
  EXPECT_EQ(fom.smith_snyder->lines, 30);
  EXPECT_EQ(fom.smith_snyder->possible_lines, 30);
  EXPECT_NEAR(fom.smith_snyder->mean_abs_delta_two_theta, 0.02, 1e-15);
  EXPECT_NEAR(fom.smith_snyder->value, 50, 1e-9);  // (1 / 0.02) · 30 / 30
}

// Body centring keeps even N (2 4 … 22: 11 lines to N = 22, 16 to N = 35: the even N to 34
// but 28); face centring keeps all-odd or all-even h k l, N = 3 4 8 11 12 16 19 20 (8 to
// N = 22) and 24 27 32 35 (12 to N = 35). The same observed lines then score higher: fewer
// lines could have been there.
TEST(FiguresOfMerit, CentringCountsOnlyTheLinesItAllows) {
  struct Case {
    Centring centring;
    int m20_lines, f30_lines;
  };
  for (const Case c :
       {Case{Centring::P, 20, 30}, Case{Centring::I, 11, 16}, Case{Centring::F, 8, 12}}) {
    SCOPED_TRACE(static_cast<int>(c.centring));
    const FiguresOfMerit fom = figures_of_merit(cubic_lines(30), kCubicTensor, 9, c.centring);
    ASSERT_TRUE(fom.de_wolff && fom.smith_snyder);
    EXPECT_EQ(fom.de_wolff->calculated_lines, c.m20_lines);
    EXPECT_EQ(fom.smith_snyder->possible_lines, c.f30_lines);
    EXPECT_NEAR(fom.smith_snyder->value, 50.0 * 30 / c.f30_lines, 1e-9);
  }
}

TEST(FiguresOfMerit, FewerLinesGiveMAndFOfTheirCount) {
  const FiguresOfMerit fom = figures_of_merit(cubic_lines(12), kCubicTensor, 9);
  ASSERT_TRUE(fom.de_wolff && fom.smith_snyder);
  // The 12th line is N = 13, observed 1e-4 high; 12 of the 13 N up to it are possible.
  EXPECT_EQ(fom.de_wolff->lines, 12);
  EXPECT_EQ(fom.de_wolff->calculated_lines, 12);
  EXPECT_NEAR(fom.de_wolff->value, (13 / kA2 + 1e-4) / (2 * 1e-4 * 12), 1e-9);
  EXPECT_EQ(fom.smith_snyder->lines, 12);
  EXPECT_EQ(fom.smith_snyder->possible_lines, 12);
}

TEST(FiguresOfMerit, SeveralWavelengthsLeaveNoF) {
  std::vector<IndexedLine> lines = cubic_lines(30);
  lines[5].q_factor = 4 / (1.54439 * 1.54439);  // an α2 card with its own wavelength
  const FiguresOfMerit fom = figures_of_merit(lines, kCubicTensor, 9);
  EXPECT_TRUE(fom.de_wolff);
  EXPECT_FALSE(fom.smith_snyder);
}

TEST(FiguresOfMerit, AbsentWhenTheyCannotBeFormed) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(figures_of_merit({}, kCubicTensor, 9).de_wolff);

  std::vector<IndexedLine> lines = cubic_lines(30);
  lines[4].q_obs = nan;
  const FiguresOfMerit no_q = figures_of_merit(lines, kCubicTensor, 9);
  EXPECT_FALSE(no_q.de_wolff || no_q.smith_snyder);

  lines = cubic_lines(30);
  lines[4].delta_two_theta = nan;
  const FiguresOfMerit no_angle = figures_of_merit(lines, kCubicTensor, 9);
  EXPECT_TRUE(no_angle.de_wolff);
  EXPECT_FALSE(no_angle.smith_snyder);

  const FiguresOfMerit singular = figures_of_merit(cubic_lines(30), {1, 1, 0, 0, 0, 0}, 9);
  EXPECT_FALSE(singular.de_wolff || singular.smith_snyder);

  // R needs hexagonal axes.
  const FiguresOfMerit rhombohedral =
      figures_of_merit(cubic_lines(30), kCubicTensor, 8, Centring::R);
  EXPECT_FALSE(rhombohedral.de_wolff || rhombohedral.smith_snyder);
}

TEST(FiguresOfMerit, PerfectFitIsInfinite) {
  std::vector<IndexedLine> lines = cubic_lines(20);
  for (IndexedLine& l : lines) l = {l.q_calc, l.q_calc, 0, l.q_factor};
  const FiguresOfMerit fom = figures_of_merit(lines, kCubicTensor, 9);
  ASSERT_TRUE(fom.de_wolff && fom.smith_snyder);
  EXPECT_EQ(fom.de_wolff->value, std::numeric_limits<double>::infinity());
  EXPECT_EQ(fom.smith_snyder->value, std::numeric_limits<double>::infinity());
  // A line exactly at the last observed Q is counted, whatever the rounding of Q.
  EXPECT_EQ(fom.de_wolff->calculated_lines, 20);
}

}  // namespace
}  // namespace latfit::analysis
