// Gauss-Jordan inversion beside an identity block: natural pivot order, no row exchange,
// passed-over indices left out.
#include "numeric/gauss_jordan.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace latfit::numeric {
namespace {

// A (given row by row) in the left block and the identity less the passed-over indices in
// the right one, as the refinement hands them over.
template <std::size_t N>
Matrix<N, 2 * N> beside_identity(const std::array<float, N * N>& a,
                                 const std::array<bool, N>& passed_over = {}) {
  Matrix<N, 2 * N> w;
  for (std::size_t i = 0; i < N; ++i) {
    for (std::size_t j = 0; j < N; ++j) w(i, j) = a[i * N + j];
    if (!passed_over[i]) w(i, N + i) = 1.0f;
  }
  return w;
}

template <std::size_t N>
float inverse(const Matrix<N, 2 * N>& w, std::size_t i, std::size_t j) {
  return w(i, N + j);
}

TEST(GaussJordan, DiagonalGivesReciprocals) {
  auto w = beside_identity<3>({2.0f, 0, 0, 0, -4.0f, 0, 0, 0, 0.5f});
  ASSERT_TRUE(invert_beside_identity(w, {}));
  const std::array<float, 3> want = {0.5f, -0.25f, 2.0f};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) EXPECT_EQ(inverse(w, i, j), i == j ? want[i] : 0.0f);
}

TEST(GaussJordan, TinyAndNegativePivotsAreUsed) {
  auto w = beside_identity<3>({1.0e-30f, 0, 0, 0, -3.0f, 0, 0, 0, 1.0f});
  ASSERT_TRUE(invert_beside_identity(w, {}));
  EXPECT_EQ(inverse(w, 0, 0), 1.0f / 1.0e-30f);
  EXPECT_EQ(inverse(w, 1, 1), 1.0f / -3.0f);
}

TEST(GaussJordan, PassedOverIndexStaysZero) {
  const std::array<bool, 3> passed_over = {false, true, false};
  auto w = beside_identity<3>({4.0f, 0, 1.0f, 0, 0, 0, 1.0f, 0, 2.0f}, passed_over);
  ASSERT_TRUE(invert_beside_identity(w, passed_over));
  // The inverse of [[4, 1], [1, 2]] is [[2, -1], [-1, 4]] / 7.
  EXPECT_FLOAT_EQ(inverse(w, 0, 0), 2.0f / 7.0f);
  EXPECT_FLOAT_EQ(inverse(w, 0, 2), -1.0f / 7.0f);
  EXPECT_FLOAT_EQ(inverse(w, 2, 0), -1.0f / 7.0f);
  EXPECT_FLOAT_EQ(inverse(w, 2, 2), 4.0f / 7.0f);
  for (std::size_t j = 0; j < 3; ++j) {
    EXPECT_EQ(inverse(w, 1, j), 0.0f);
    EXPECT_EQ(inverse(w, j, 1), 0.0f);
  }
}

TEST(GaussJordan, ZeroRowNotPassedOverIsSingularAtItsIndex) {
  // Index 1 is empty: pivot 0 has been applied when it is reached, pivot 2 not.
  auto w = beside_identity<3>({2.0f, 0, 1.0f, 0, 0, 0, 1.0f, 0, 3.0f});
  EXPECT_FALSE(invert_beside_identity(w, {}));
  EXPECT_EQ(w(0, 0), 1.0f);
  EXPECT_EQ(w(0, 3), 0.5f);
  EXPECT_EQ(w(2, 2), 2.5f);   // 3 - 1 * 0.5
  EXPECT_EQ(w(2, 3), -0.5f);  // 0 - 1 * 0.5
  EXPECT_EQ(w(2, 5), 1.0f);
}

TEST(GaussJordan, LeadingZeroIsSingularWithoutRowExchange) {
  const auto before = beside_identity<3>({0, 1.0f, 0, 1.0f, 0, 0, 0, 0, 1.0f});
  auto w = before;
  EXPECT_FALSE(invert_beside_identity(w, {}));
  EXPECT_EQ(w, before);  // nothing touched before the first pivot
}

TEST(GaussJordan, SevenBySevenWithFourPassedOverEqualsTheReducedInverse) {
  const std::array<std::size_t, 3> keep = {0, 2, 5};
  const std::array<float, 9> a3 = {10, 1, 2, 1.5f, 8, 1, 2, 1, 9};
  auto small = beside_identity<3>(a3);
  ASSERT_TRUE(invert_beside_identity(small, {}));

  std::array<bool, 7> passed_over;
  passed_over.fill(true);
  for (const std::size_t k : keep) passed_over[k] = false;
  std::array<float, 49> a7{};
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) a7[keep[r] * 7 + keep[c]] = a3[r * 3 + c];
  auto big = beside_identity<7>(a7, passed_over);
  ASSERT_TRUE(invert_beside_identity(big, passed_over));

  // The passed-over rows and columns add only exact zeros, so the results agree to the bit.
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_EQ(inverse(big, keep[r], keep[c]), inverse(small, r, c)) << r << ',' << c;
  for (std::size_t s = 0; s < 7; ++s) {
    if (!passed_over[s]) continue;
    for (std::size_t j = 0; j < 7; ++j) {
      EXPECT_EQ(inverse(big, s, j), 0.0f);
      EXPECT_EQ(inverse(big, j, s), 0.0f);
    }
  }
  // And it is the inverse.
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      double sum = 0;
      for (std::size_t t = 0; t < 3; ++t)
        sum += static_cast<double>(a3[r * 3 + t]) * static_cast<double>(inverse(small, t, c));
      EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-6);
    }
}

}  // namespace
}  // namespace latfit::numeric
