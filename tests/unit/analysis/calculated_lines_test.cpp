#include "analysis/calculated_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>  // for sort
#include <array>
#include <cmath>  // for nan
#include <limits>
#include <optional>
#include <vector>

#include "analysis/direct_lattice.hpp"
#include "synthetic_fit.hpp"

namespace latfit::analysis {
namespace {

using analysis_test::reciprocal_of;
using analysis_test::Tensor;

// The reciprocal tensor of the cell spanned by `m` (columns are the new vectors in the old
// axes): G' = Mᵀ G M, inverted by Gauss-Jordan in the test's own helper.
Tensor transformed(const Tensor& g, const std::array<std::array<double, 3>, 3>& m) {
  const std::array<double, 6> big = direct_tensor(g);
  const double G[3][3] = {
      {big[0], big[3], big[4]}, {big[3], big[1], big[5]}, {big[4], big[5], big[2]}};
  std::vector<double> gp(9, 0.0);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) gp[i * 3 + j] += m[k][i] * G[k][l] * m[l][j];
  const auto inv = analysis_test::solve_and_invert(gp, {0, 0, 0}).second;
  return {inv[0], inv[4], inv[8], inv[1], inv[2], inv[5]};
}

// A centred lattice is a primitive one with smaller cell vectors: the lines of each centring
// must be those of its primitive cell counted with no condition at all.
TEST(CalculatedLines, EachCentringEqualsItsPrimitiveCell) {
  const Tensor g = reciprocal_of({6.11, 7.37, 8.52, 84.1, 97.3, 101.6});
  const Tensor hex = reciprocal_of({5.03, 5.03, 13.75, 90, 90, 120});
  constexpr double t = 1.0 / 3, h = 0.5;
  struct Case {
    Centring centring;
    const Tensor* cell;
    std::array<std::array<double, 3>, 3> vectors;  // the primitive vectors, row by row
  };
  const Case cases[] = {
      {Centring::A, &g, {{{1, 0, 0}, {0, h, h}, {0, h, -h}}}},
      {Centring::B, &g, {{{h, 0, h}, {0, 1, 0}, {h, 0, -h}}}},
      {Centring::C, &g, {{{h, h, 0}, {h, -h, 0}, {0, 0, 1}}}},
      {Centring::I, &g, {{{-h, h, h}, {h, -h, h}, {h, h, -h}}}},
      {Centring::F, &g, {{{0, h, h}, {h, 0, h}, {h, h, 0}}}},
      {Centring::R, &hex, {{{2 * t, t, t}, {-t, t, t}, {-t, -2 * t, t}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.centring));
    std::array<std::array<double, 3>, 3> m{};  // columns = vectors
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[j][i] = c.vectors[i][j];
    const Tensor primitive = transformed(*c.cell, m);
    const double q_max = 1.2;
    const auto centred = calculated_lines(*c.cell, q_max, c.centring);
    const auto plain = calculated_lines(primitive, q_max, Centring::P);
    const auto all = calculated_lines(*c.cell, q_max, Centring::P);
    ASSERT_TRUE(centred && plain && all);
    ASSERT_EQ(centred->size(), plain->size());
    for (std::size_t i = 0; i < plain->size(); ++i)
      EXPECT_NEAR((*centred)[i], (*plain)[i], 1e-12) << "line " << i;
    EXPECT_LT(centred->size(), all->size());
  }
}

// The search box from the direct edges holds for a strongly oblique cell: compare with a
// box far larger than needed.
TEST(CalculatedLines, ObliqueCellFindsEveryLine) {
  const Tensor g = reciprocal_of({4.2, 5.1, 9.7, 62.0, 118.0, 71.0});
  const double q_max = 0.9;
  std::vector<double> brute;
  for (int h = -40; h <= 40; ++h)
    for (int k = -40; k <= 40; ++k)
      for (int l = -40; l <= 40; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const double q = analysis_test::q_of(
            g, {static_cast<double>(h), static_cast<double>(k), static_cast<double>(l)});
        if (q <= q_max) brute.push_back(q);
      }
  std::sort(brute.begin(), brute.end());
  std::vector<double> distinct;
  for (const double q : brute)
    if (distinct.empty() || q - distinct.back() > 1e-9 * q) distinct.push_back(q);
  const auto lines = calculated_lines(g, q_max);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), distinct.size());
  for (std::size_t i = 0; i < distinct.size(); ++i) EXPECT_NEAR((*lines)[i], distinct[i], 1e-12);
}

TEST(CalculatedLines, EdgeCases) {
  const Tensor cubic = {1.0 / 16, 1.0 / 16, 1.0 / 16, 0, 0, 0};
  EXPECT_EQ(calculated_lines(cubic, 0)->size(), 0u);  // no 0 0 0
  EXPECT_EQ(calculated_lines(cubic, -1)->size(), 0u);
  EXPECT_EQ(calculated_lines(cubic, 1.0 / 16)->size(), 1u);  // 1 0 0 exactly at the limit
  EXPECT_FALSE(calculated_lines(cubic, std::nan("")));
  EXPECT_FALSE(calculated_lines(cubic, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(calculated_lines({1, 1, -1, 0, 0, 0}, 1));             // not positive definite
  EXPECT_FALSE(calculated_lines({1e-12, 1e-12, 1e-12, 0, 0, 0}, 1));  // box too large
  // Lines equal within the merge tolerance are one line, lines just beyond it two.
  const Tensor near_tetragonal = {1.0 / 16, (1 + 0.5e-6) / 16, 1.0 / 25, 0, 0, 0};
  const Tensor split = {1.0 / 16, (1 + 2e-6) / 16, 1.0 / 25, 0, 0, 0};
  EXPECT_EQ(calculated_lines(near_tetragonal, 1.0 / 16 * 1.00001)->size(), 2u);  // 100+010, 001
  EXPECT_EQ(calculated_lines(split, 1.0 / 16 * 1.00001)->size(), 3u);
}

TEST(CalculatedLines, CentringLettersAndSystems) {
  struct Case {
    char letter;
    std::optional<Centring> want;
  };
  for (const Case c : {Case{'P', Centring::P}, Case{'A', Centring::A}, Case{'B', Centring::B},
                       Case{'C', Centring::C}, Case{'I', Centring::I}, Case{'F', Centring::F},
                       Case{'R', Centring::R}, Case{'p', std::nullopt}, Case{'H', std::nullopt},
                       Case{'\0', std::nullopt}})
    EXPECT_EQ(centring_from_letter(c.letter), c.want) << c.letter;
  for (int isym = 1; isym <= 9; ++isym) {
    EXPECT_EQ(centring_fits(Centring::R, isym), isym == 7) << isym;
    EXPECT_TRUE(centring_fits(Centring::F, isym));
  }
  // Negative indices: -h+k+l = 3n and parity on either side of zero.
  EXPECT_TRUE(reflection_allowed(Centring::R, -1, 0, -1));
  EXPECT_FALSE(reflection_allowed(Centring::R, -1, 0, 0));
  EXPECT_TRUE(reflection_allowed(Centring::F, -1, 1, 3));
  EXPECT_FALSE(reflection_allowed(Centring::F, -1, 2, 3));
  EXPECT_FALSE(reflection_allowed(Centring::I, -1, 0, 0));
}

}  // namespace
}  // namespace latfit::analysis
