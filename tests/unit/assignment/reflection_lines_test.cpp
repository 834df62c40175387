#include "assignment/reflection_lines.hpp"

#include <gtest/gtest.h>

#include <map>

#include "cell.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

using testing::reciprocal_tensor;

symmetry::SpaceGroup group(const char* symbol) {
  return *symmetry::find_space_group(symbol).group;
}

std::map<Miller, int> multiplicities(const std::vector<Line>& lines) {
  std::map<Miller, int> out;
  for (const Line& line : lines) out[line.hkl] = line.multiplicity;
  return out;
}

TEST(ReflectionLines, CubicFaceCentredMultiplicities) {
  const auto lines =
      generate_lines(group("Fm-3m"), reciprocal_tensor(4, 4, 4, 90, 90, 90), 12.5 / 16);
  ASSERT_TRUE(lines);
  // N = h² + k² + l² ≤ 12: 111 200 220 311 222 in that order; 100, 110, 210 ... absent.
  const std::map<Miller, int> expected = {
      {{1, 1, 1}, 8}, {{2, 0, 0}, 6}, {{2, 2, 0}, 12}, {{3, 1, 1}, 24}, {{2, 2, 2}, 8}};
  EXPECT_EQ(multiplicities(*lines), expected);
  EXPECT_EQ(lines->front().hkl, (Miller{1, 1, 1}));
  EXPECT_EQ(lines->back().hkl, (Miller{2, 2, 2}));
}

// Lines of equal Q that are not equivalent stay two lines: 100 and 001 of a tetragonal cell
// with a = c; 300 and 221 of a cubic one.
TEST(ReflectionLines, EqualSpacingNotEquivalentStaysSeparate) {
  const auto tetragonal =
      generate_lines(group("P4/mmm"), reciprocal_tensor(4, 4, 4, 90, 90, 90), 1.01 / 16);
  ASSERT_TRUE(tetragonal);
  ASSERT_EQ(tetragonal->size(), 2u);
  EXPECT_EQ((*tetragonal)[0].hkl, (Miller{1, 0, 0}));
  EXPECT_EQ((*tetragonal)[0].multiplicity, 4);
  EXPECT_EQ((*tetragonal)[1].hkl, (Miller{0, 0, 1}));
  EXPECT_EQ((*tetragonal)[1].multiplicity, 2);
  const auto cubic =
      generate_lines(group("Pm-3m"), reciprocal_tensor(4, 4, 4, 90, 90, 90), 9.01 / 16);
  ASSERT_TRUE(cubic);
  const auto m = multiplicities(*cubic);
  EXPECT_EQ(m.at({3, 0, 0}), 6);
  EXPECT_EQ(m.at({2, 2, 1}), 24);
}

// The hexagonal 1 0 0 line gathers 1 0 0, 0 1 0, -1 1 0 and their opposites, and 0 0 1 of
// P6_3/mmc is absent (00l: l = 2n).
TEST(ReflectionLines, HexagonalRepresentativeAndAbsence) {
  const auto g = reciprocal_tensor(3.2, 3.2, 5.2, 90, 90, 120);
  const auto lines = generate_lines(group("P6_3/mmc"), g, 0.2);
  ASSERT_TRUE(lines);
  const auto m = multiplicities(*lines);
  EXPECT_EQ(m.at({1, 0, 0}), 6);
  EXPECT_EQ(m.count({0, 0, 1}), 0u);
  EXPECT_EQ(m.at({0, 0, 2}), 2);
}

// The representatives a crystallographer writes: corundum's first lines (R-3c, hexagonal
// axes) and a hexagonal 1 1 0, not 1 -1 2 or 2 -1 0.
TEST(ReflectionLines, RepresentativesAsTheyAreWritten) {
  const auto corundum = generate_lines(
      group("R-3c:H"), reciprocal_tensor(4.7589, 4.7589, 12.991, 90, 90, 120), 1 / (1.59 * 1.59));
  ASSERT_TRUE(corundum);
  std::vector<Miller> first;
  for (const Line& line : *corundum) first.push_back(line.hkl);
  EXPECT_EQ(
      first,
      (std::vector<Miller>{
          {0, 1, 2}, {1, 0, 4}, {1, 1, 0}, {0, 0, 6}, {1, 1, 3}, {2, 0, 2}, {0, 2, 4}, {1, 1, 6}}));
  const auto hexagonal = generate_lines(
      group("P6_3/mmc"), reciprocal_tensor(3.2, 3.2, 5.2, 90, 90, 120), 1 / (1.5 * 1.5));
  ASSERT_TRUE(hexagonal);
  EXPECT_EQ(multiplicities(*hexagonal).at({1, 1, 0}), 6);
}

TEST(ReflectionLines, NoLinesForABadTensorOrLimit) {
  const symmetry::SpaceGroup p1 = group("P1");
  EXPECT_FALSE(generate_lines(p1, {0.1, 0.1, -0.1, 0, 0, 0}, 1));
  EXPECT_FALSE(generate_lines(p1, {0.1, 0.1, 0.1, 0.1, 0, 0}, 1));  // g11 g22 = g12²
  EXPECT_FALSE(
      generate_lines(p1, {0.1, 0.1, 0.1, 0, 0, 0}, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(generate_lines(p1, {1e-6, 1e-6, 1e-6, 0, 0, 0}, 100));  // too many triples
  const auto none = generate_lines(p1, {0.1, 0.1, 0.1, 0, 0, 0}, 0);
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace latfit::assignment
