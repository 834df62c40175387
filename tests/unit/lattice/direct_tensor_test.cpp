// The direct tensor G = g^-1 and its variance-covariance matrix.
#include "lattice/direct_tensor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "../support/cells.hpp"
#include "numeric/gauss_jordan.hpp"

namespace latfit::lattice {
namespace {

// The index pair (row, column) of tensor element n, numbered 11 22 33 12 13 23.
constexpr std::size_t kRow[6] = {0, 1, 2, 0, 0, 1};
// Read with kRow, this walks the upper triangle: n = 3 is (0,1), n = 4 is (0,2) and n = 5 is
// (1,2), so the row never exceeds the column.
constexpr std::size_t kColumn[6] = {0, 1, 2, 1, 2, 2};

TEST(DirectTensor, CubicDividesTheMatrixByTheFourthPower) {
  // The expected 25 is the inverse of 0.04. The covariance follows as 625 * 625 * 1e-8 =
  // 3.90625e-3, the same for all nine pairs of edges because the three vary together.
  const fixtures::Metric m = fixtures::cubic_reciprocal();
  const auto d = direct_tensor(m.tensor, m.covariance);
  ASSERT_TRUE(d);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(d->tensor[k], 25.0f);
  for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(d->tensor[k], 0.0f);
  // dG11/dg11 = -G11**2 = -625 on each edge.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      EXPECT_FLOAT_EQ(d->covariance(i, j), i < 3 && j < 3 ? 3.90625e-3f : 0.0f) << i << ',' << j;
  // The same propagation for one e.s.d.: 625 * 1e-4 = 0.0625.
  EXPECT_FLOAT_EQ(std::sqrt(d->covariance(0, 0)), 0.0625f);
}

TEST(DirectTensor, OrthorhombicOffDiagonalElementsStayExactlyZero) {
  const std::array<float, 6> g = {0.0413f, 0.0277f, 0.0191f, 0.0f, 0.0f, 0.0f};
  numeric::Matrix6 v;
  const float v3[3][3] = {{3e-8f, 1e-8f, -2e-9f}, {1e-8f, 5e-8f, 4e-9f}, {-2e-9f, 4e-9f, 7e-9f}};
  // Just the leading 3x3 block is filled; the test counts on a new matrix holding zeros elsewhere.
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) v(i, j) = v3[i][j];
  const auto d = direct_tensor(g, v);
  ASSERT_TRUE(d);

  for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(d->tensor[k], 0.0f);
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 3; j < 6; ++j) {
      EXPECT_EQ(d->covariance(i, j), 0.0f) << i << ',' << j;
      EXPECT_EQ(d->covariance(j, i), 0.0f) << j << ',' << i;
    }
  EXPECT_FLOAT_EQ(d->tensor[0], 1.0f / 0.0413f);
  // Both derivatives, -G11**2 and -G22**2, are negative, so their product keeps the sign of the
  // input covariance 1e-8.
  EXPECT_GT(d->covariance(0, 1), 0.0f);
}

TEST(DirectTensor, ZeroLeadingPivotIsSingular) {
  fixtures::Metric m = fixtures::cubic_reciprocal();
  // The tensor is diagonal, so this empties the whole first row and no inverse exists; the result
  // must be empty.
  m.tensor[0] = 0.0f;
  EXPECT_FALSE(direct_tensor(m.tensor, m.covariance));
}

// A triclinic tensor checked against the same first-order propagation carried out in
// double precision from -G E_q G, E_q the unit change of element q in both its places.
TEST(DirectTensor, TriclinicMatchesTheDerivativesOfTheInverse) {
  const std::array<float, 6> g = {0.052f, 0.031f, 0.024f, 0.0061f, -0.0043f, 0.0022f};
  numeric::Matrix6 v;
  // The matrix is symmetric with off-diagonal terms of both signs, from -3e-9 to 5e-9. The cast
  // comes before the subtraction because i + j is unsigned and would wrap below 4.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      v(i, j) = i == j ? 4.0e-8f : 1.0e-9f * (static_cast<float>(i + j) - 4.0f);
  const auto d = direct_tensor(g, v);
  ASSERT_TRUE(d);

  // The upper triangle of the single-precision inverse, not symmetrised.
  numeric::Matrix<3, 6> work;
  for (std::size_t n = 0; n < 6; ++n) work(kRow[n], kColumn[n]) = work(kColumn[n], kRow[n]) = g[n];
  // The identity goes in columns 3-5, where the elimination leaves the inverse.
  for (std::size_t i = 0; i < 3; ++i) work(i, 3 + i) = 1.0f;
  ASSERT_TRUE(numeric::invert_beside_identity(work, {}));
  // Equality is exact, so direct_tensor must give the same rounding as this elimination and take
  // the elements above the diagonal.
  for (std::size_t n = 0; n < 6; ++n) EXPECT_EQ(d->tensor[n], work(kRow[n], 3 + kColumn[n])) << n;

  double G[3][3];
  {
    double a[3][3];
    for (std::size_t n = 0; n < 6; ++n) a[kRow[n]][kColumn[n]] = a[kColumn[n]][kRow[n]] = g[n];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    for (std::size_t i = 0; i < 3; ++i)
      for (std::size_t j = 0; j < 3; ++j) {
        // Cyclic indices give each cofactor its sign without a separate factor, and using j for
        // rows and i for columns transposes them, as the inverse needs.
        const std::size_t r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
        G[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
      }
  }
  double D[6][6];
  for (std::size_t q = 0; q < 6; ++q)
    for (std::size_t p = 0; p < 6; ++p) {
      const std::size_t a = kRow[p], b = kColumn[p], c = kRow[q], e = kColumn[q];
      // A diagonal element sits in one place and gives one term; an off-diagonal one sits in two
      // and gives two. For q = 12 and p = 11 the result is -2 G11 G12.
      D[q][p] = c == e ? -G[a][c] * G[b][c] : -(G[a][c] * G[b][e] + G[a][e] * G[b][c]);
    }
  for (std::size_t p = 0; p < 6; ++p)
    EXPECT_NEAR(d->tensor[p], G[kRow[p]][kColumn[p]], 1e-5 * std::fabs(G[0][0]));
  // One scale serves every element, since a relative tolerance would be too strict for those near
  // zero.
  const double scale = std::fabs(static_cast<double>(d->covariance(0, 0)));
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) {
      double want = 0.0;
      for (std::size_t k = 0; k < 6; ++k)
        for (std::size_t l = 0; l < 6; ++l)
          want += D[l][j] * D[k][i] * static_cast<double>(v(k, l));
      EXPECT_NEAR(d->covariance(i, j), want, 1e-4 * scale) << i << ',' << j;
      EXPECT_EQ(d->covariance(i, j), d->covariance(j, i));
    }
}

}  // namespace
}  // namespace latfit::lattice
