#include "assignment/figures_with_absences.hpp"

#include <gtest/gtest.h>

#include "cell.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

using testing::reciprocal_tensor;

// The observed lines of a cell: every allowed line up to q_max, off by ±2e-5 in Q.
std::vector<analysis::IndexedLine> observed(const symmetry::SpaceGroup& group,
                                            const std::array<double, 6>& g, double q_max) {
  std::vector<analysis::IndexedLine> out;
  const double q_factor = 4 / (testing::kKAlpha1 * testing::kKAlpha1);
  const std::vector<Line> lines = *generate_lines(group, g, q_max);
  for (const Line& line : lines) {
    const double sign = out.size() % 2 == 0 ? 1 : -1;
    out.push_back({line.q + sign * 2e-5, line.q, -sign * 0.01, q_factor});
  }
  return out;
}

// Where the group's absences are those of a centred lattice, the figures are analysis' with
// that centring, to the last bit.
TEST(FiguresWithAbsences, CentringOnlyGroupsAgreeWithAnalysis) {
  struct Case {
    const char* symbol;
    analysis::Centring centring;
    int isym;
    std::array<double, 6> cell;
  };
  const Case cases[] = {
      {"P-1", analysis::Centring::P, 1, {5.1, 6.3, 7.2, 81.5, 97.2, 103.9}},
      {"Fm-3m", analysis::Centring::F, 9, {5.4309, 5.4309, 5.4309, 90, 90, 90}},
      {"I4/mmm", analysis::Centring::I, 6, {3.9, 3.9, 12.1, 90, 90, 90}},
      {"R-3m:H", analysis::Centring::R, 7, {4.76, 4.76, 12.99, 90, 90, 120}},
  };
  for (const Case& c : cases) {
    const symmetry::SpaceGroup group = *symmetry::find_space_group(c.symbol).group;
    const auto g =
        reciprocal_tensor(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    const auto lines = observed(group, g, 0.6);
    const auto ours = figures_of_merit(lines, g, c.isym, group);
    const auto theirs = analysis::figures_of_merit(lines, g, c.isym, c.centring);
    ASSERT_TRUE(ours.de_wolff && theirs.de_wolff) << c.symbol;
    ASSERT_TRUE(ours.smith_snyder && theirs.smith_snyder) << c.symbol;
    EXPECT_EQ(ours.de_wolff->calculated_lines, theirs.de_wolff->calculated_lines) << c.symbol;
    EXPECT_EQ(ours.de_wolff->value, theirs.de_wolff->value) << c.symbol;
    EXPECT_EQ(ours.smith_snyder->possible_lines, theirs.smith_snyder->possible_lines) << c.symbol;
    EXPECT_EQ(ours.smith_snyder->value, theirs.smith_snyder->value) << c.symbol;
  }
}

// A glide and a screw axis remove lines the lattice alone allows: fewer lines counted, a
// higher figure, in proportion.
TEST(FiguresWithAbsences, GlidesAndScrewsCountFewerLines) {
  const symmetry::SpaceGroup group = *symmetry::find_space_group("P 1 21/c 1").group;
  const auto g = reciprocal_tensor(7.3, 5.5, 9.9, 90, 104.3, 90);
  const auto lines = observed(group, g, 0.3);
  const auto ours = figures_of_merit(lines, g, 3, group);
  const auto lattice = analysis::figures_of_merit(lines, g, 3, analysis::Centring::P);
  ASSERT_TRUE(ours.de_wolff && lattice.de_wolff);
  // Every observed line is allowed, so N_calc is at least M20's lines but the 20th, observed
  // below its calculated Q, and fewer than P's.
  EXPECT_EQ(ours.de_wolff->lines, 20);
  EXPECT_LT(ours.de_wolff->calculated_lines, lattice.de_wolff->calculated_lines);
  EXPECT_GE(ours.de_wolff->calculated_lines, 19);
  EXPECT_DOUBLE_EQ(ours.de_wolff->value * ours.de_wolff->calculated_lines,
                   lattice.de_wolff->value * lattice.de_wolff->calculated_lines);
  ASSERT_TRUE(ours.smith_snyder);
  EXPECT_EQ(ours.smith_snyder->lines, 30);
  EXPECT_DOUBLE_EQ(ours.smith_snyder->value * ours.smith_snyder->possible_lines,
                   lattice.smith_snyder->value * lattice.smith_snyder->possible_lines);
}

}  // namespace
}  // namespace latfit::assignment
