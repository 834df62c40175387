/*
 * Checks the in-place inversion of small matrices whose answers are known by hand or from a
 * smaller matrix. Work lays out A beside an identity, invert reduces the pair, and on success the
 * inverse stands in the right half. The skip list has to reach both Work and invert, so that a
 * left-out index has no one in the identity either. When invert returns false the tests look at
 * the half-reduced matrix, which pins down the order in which pivots are applied.
 */
#include "refine/invert.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace latfit {
namespace {

// An n x 2n working matrix stored column by column: A on the left, and on the right the
// identity less the skipped indices.
struct Work {
  int n;
  std::vector<float> w;
  explicit Work(int size) : n(size), w(static_cast<std::size_t>(2 * size * size), 0.0f) {}
  // The values are given row by row, though they are stored by column. There must be n * n of
  // them, as the count is not checked.
  Work(int size, std::initializer_list<float> rows_of_a, std::vector<std::int32_t> skip = {})
      : Work(size) {
    auto it = rows_of_a.begin();
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) at(i, j) = *it++;
    identity(skip);
  }
  // Skip entries are indices from 1, and 0 is an unused slot. Only the diagonal of the right half
  // is written, so the rest must still be zero from the constructor.
  void identity(const std::vector<std::int32_t>& skip) {
    for (int i = 1; i <= n; ++i) at(i, n + i) = 1.0f;
    for (std::int32_t s : skip)
      if (s != 0) at(s, n + s) = 0.0f;
  }
  // Indices start at 1 and j runs on to 2n: for n = 3, at(3, 6) is element 2 + 3 * 5 = 17, the
  // last of 18.
  float& at(int i, int j) { return w[static_cast<std::size_t>((i - 1) + n * (j - 1))]; }
  float inv(int i, int j) { return at(i, n + j); }
};

TEST(Invert, DiagonalGivesReciprocals) {
  Work m(3, {2.0f, 0, 0, 0, -4.0f, 0, 0, 0, 0.5f});
  ASSERT_TRUE(invert(m.w, 3, {}));
  // The pivots are powers of two, so their reciprocals are exact and can be compared without a
  // tolerance.
  const std::array<float, 3> want = {0.5f, -0.25f, 2.0f};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m.inv(i, j), i == j ? want[i - 1] : 0.0f);
}

TEST(Invert, SkippedIndexStaysZero) {
  const std::vector<std::int32_t> skip = {2, 0, 0, 0, 0};
  Work m(3, {4.0f, 0, 1.0f, 0, 0, 0, 1.0f, 0, 2.0f}, skip);
  ASSERT_TRUE(invert(m.w, 3, skip));
  // The inverse of [[4, 1], [1, 2]] is [[2, -1], [-1, 4]] / 7.
  EXPECT_FLOAT_EQ(m.inv(1, 1), 2.0f / 7.0f);
  EXPECT_FLOAT_EQ(m.inv(1, 3), -1.0f / 7.0f);
  EXPECT_FLOAT_EQ(m.inv(3, 1), -1.0f / 7.0f);
  EXPECT_FLOAT_EQ(m.inv(3, 3), 4.0f / 7.0f);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(m.inv(2, j), 0.0f);
    EXPECT_EQ(m.inv(j, 2), 0.0f);
  }
}

TEST(Invert, ZeroRowNotSkippedIsSingularAtItsIndex) {
  // Index 2 is empty: pivot 1 has been applied when it is reached, pivot 3 not.
  Work m(3, {2.0f, 0, 1.0f, 0, 0, 0, 1.0f, 0, 3.0f});
  EXPECT_FALSE(invert(m.w, 3, {}));
  // Row 1 has been divided by its pivot 2, which turns 2 into 1 and the identity's 1 into 0.5.
  EXPECT_EQ(m.at(1, 1), 1.0f);
  EXPECT_EQ(m.at(1, 4), 0.5f);
  EXPECT_EQ(m.at(3, 3), 2.5f);   // 3 - 1 * 0.5
  EXPECT_EQ(m.at(3, 4), -0.5f);  // 0 - 1 * 0.5
  // Still the identity's own 1; applying pivot 3 would have made it 1 / 2.5 = 0.4.
  EXPECT_EQ(m.at(3, 6), 1.0f);
}

TEST(Invert, LeadingZeroIsSingularWithoutRowExchange) {
  // This matrix is its own inverse, so it is refused only because rows are not exchanged.
  Work m(2, {0, 1.0f, 1.0f, 0});
  EXPECT_FALSE(invert(m.w, 2, {}));
  EXPECT_EQ(m.at(1, 2), 1.0f);  // nothing touched before the first pivot
  EXPECT_EQ(m.at(1, 3), 1.0f);
}

TEST(Invert, TinyAndNegativePivotsAreUsed) {
  // Pivots are not held against a threshold or taken by size; 1 / 1e-30 still fits a float.
  Work m(2, {1.0e-30f, 0, 0, -3.0f});
  ASSERT_TRUE(invert(m.w, 2, {}));
  EXPECT_EQ(m.inv(1, 1), 1.0f / 1.0e-30f);
  EXPECT_EQ(m.inv(2, 2), 1.0f / -3.0f);
}

TEST(Invert, SevenBySevenWithTwoSkippedEqualsTheReducedInverse) {
  // Where each row and column of the 5 x 5 matrix goes in the 7 x 7 one; 2 and 3 stay empty.
  const std::array<int, 5> keep = {1, 4, 5, 6, 7};
  const float a5[5][5] = {
      {10, 1, 2, 0, 1}, {1, 8, 1, 1, 0}, {2, 1.5f, 9, 2, 1}, {0, 1, 2, 7, 1}, {1, 0, 1, 3, 6}};
  Work small(5);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) small.at(r + 1, c + 1) = a5[r][c];
  small.identity({});
  ASSERT_TRUE(invert(small.w, 5, {}));

  const std::vector<std::int32_t> skip = {2, 3, 0, 0, 0};
  Work big(7);
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) big.at(keep[r], keep[c]) = a5[r][c];
  big.identity(skip);
  // The right half starts after column 7, so the diagonal places of indices 2 and 3 are columns 9
  // and 10.
  ASSERT_EQ(big.at(2, 9), 0.0f);
  ASSERT_EQ(big.at(3, 10), 0.0f);
  ASSERT_TRUE(invert(big.w, 7, skip));

  // The skipped rows and columns add only exact zeros, so the results agree to the bit.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(big.inv(keep[r], keep[c]), small.inv(r + 1, c + 1));
  for (int j = 1; j <= 7; ++j)
    for (int s : {2, 3}) {
      EXPECT_EQ(big.inv(s, j), 0.0f);
      EXPECT_EQ(big.inv(j, s), 0.0f);
    }
  // And it is the inverse.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      // Summed in double, so that the error measured is that of the inverse and not of this check.
      double sum = 0;
      for (int t = 0; t < 5; ++t)
        sum += static_cast<double>(a5[r][t]) * static_cast<double>(small.inv(t + 1, c + 1));
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-6);
    }
}

}  // namespace
}  // namespace latfit
