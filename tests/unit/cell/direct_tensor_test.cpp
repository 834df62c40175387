/*
 * Checks direct_tensor, which inverts a metric tensor and carries its variances to the inverse by
 * first-order propagation. gmat_of spreads the six elements of a Tencom over the matrix that is
 * inverted; on success par, deriv and anorm are overwritten with the results, and on a singular
 * matrix they stay as they were. A test therefore builds the Tencom first, makes gmat from it, and
 * copies any input it needs later before the call. Simple cells are checked by closed formulas, a
 * triclinic one against a separate calculation in double precision.
 */
#include "cell/direct_tensor.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace latfit {
namespace {

// The index pair (row, column) of tensor element n, numbered 11 22 33 12 13 23.
constexpr int kRow[6] = {1, 2, 3, 1, 1, 2};
constexpr int kColumn[6] = {1, 2, 3, 2, 3, 3};

// The matrix is stored by columns, (r, c) at (r - 1) + 3 * (c - 1), so element 13 goes to slots 6
// and 2. The last nine slots start at zero and take the inverse.
std::array<float, 18> gmat_of(const Tencom& t) {
  std::array<float, 18> gmat{};
  for (int n = 0; n < 6; ++n) {
    gmat[(kRow[n] - 1) + 3 * (kColumn[n] - 1)] = t.par(n + 1);
    gmat[(kColumn[n] - 1) + 3 * (kRow[n] - 1)] = t.par(n + 1);
  }
  return gmat;
}

// Each diagonal element becomes 1 / 0.04 = 25 with derivative -1 / 0.04^2 = -625, so the variance
// is 625^2 * 1e-8 = 3.90625e-3, the old one divided by 0.04^4.
TEST(DirectTensor, CubicDividesTheMatrixByTheFourthPower) {
  Tencom t;
  for (int k = 1; k <= 3; ++k) t.par(k) = 0.04f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t.anorm(i, j) = 1.0e-8f;
  std::array<float, 18> gmat = gmat_of(t);
  ASSERT_TRUE(direct_tensor(gmat, t));

  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(t.par(k), 25.0f);
  for (int k = 4; k <= 6; ++k) EXPECT_EQ(t.par(k), 0.0f);
  for (int q = 1; q <= 6; ++q)
    for (int p = 1; p <= 6; ++p)
      if (p != q) {
        EXPECT_EQ(t.deriv(q, p), 0.0f) << q << ',' << p;
      } else if (p <= 3) {
        EXPECT_FLOAT_EQ(t.deriv(q, p), -625.0f);
      }
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      EXPECT_FLOAT_EQ(t.anorm(i, j), i <= 3 && j <= 3 ? 3.90625e-3f : 0.0f) << i << ',' << j;
  EXPECT_FLOAT_EQ(std::sqrt(t.anorm(1, 1)), 0.0625f);
}

TEST(DirectTensor, OrthorhombicOffDiagonalElementsStayExactlyZero) {
  Tencom t;
  t.par(1) = 0.0413f;
  t.par(2) = 0.0277f;
  t.par(3) = 0.0191f;
  const float v[3][3] = {{3e-8f, 1e-8f, -2e-9f}, {1e-8f, 5e-8f, 4e-9f}, {-2e-9f, 4e-9f, 7e-9f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t.anorm(i, j) = v[i - 1][j - 1];
  std::array<float, 18> gmat = gmat_of(t);
  ASSERT_TRUE(direct_tensor(gmat, t));

  // Exact comparison is meant: a rounding residue in these elements would give right angles a
  // small deviation or an e.s.d.
  for (int k = 4; k <= 6; ++k) EXPECT_EQ(t.par(k), 0.0f);
  for (int i = 1; i <= 6; ++i)
    for (int j = 4; j <= 6; ++j) {
      EXPECT_EQ(t.anorm(i, j), 0.0f) << i << ',' << j;
      EXPECT_EQ(t.anorm(j, i), 0.0f) << j << ',' << i;
    }
  EXPECT_FLOAT_EQ(t.par(1), 1.0f / 0.0413f);
  // Both derivatives are negative, so the product keeps the positive sign of the covariance.
  EXPECT_GT(t.anorm(1, 2), 0.0f);
}

TEST(DirectTensor, ZeroLeadingPivotIsSingularAndLeavesTheBlock) {
  Tencom t;
  t.par(2) = t.par(3) = 0.04f;
  t.anorm(1, 1) = 1.0e-8f;
  const Tencom before = t;
  std::array<float, 18> gmat = gmat_of(t);
  // With g11 zero and no off-diagonal elements the determinant is zero, and the caller learns it
  // only from the return value.
  EXPECT_FALSE(direct_tensor(gmat, t));
  EXPECT_EQ(t.PAR, before.PAR);
  EXPECT_EQ(t.ANORM, before.ANORM);
  EXPECT_EQ(t.DERIV, before.DERIV);
}

// A triclinic tensor checked against the same first-order propagation carried out in
// double precision from -G E_q G, E_q the unit change of element q in both its places.
TEST(DirectTensor, TriclinicMatchesTheDerivativesOfTheInverse) {
  Tencom t;
  const float g[6] = {0.052f, 0.031f, 0.024f, 0.0061f, -0.0043f, 0.0022f};
  for (int k = 1; k <= 6; ++k) t.par(k) = g[k - 1];
  // The off-diagonal covariances run from -3e-9 to 5e-9 and are symmetric in i and j, so a
  // mixed-up index changes the result.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      t.anorm(i, j) = (i == j ? 4.0e-8f : 1.0e-9f * static_cast<float>(i + j - 6));
  // The call replaces anorm, and the comparison below needs the covariances from before it.
  const Tencom reciprocal = t;
  std::array<float, 18> gmat = gmat_of(t);
  ASSERT_TRUE(direct_tensor(gmat, t));

  // Upper triangle of the single-precision inverse, not symmetrised.
  EXPECT_EQ(t.par(4), gmat[0 + 3 * 4]);
  // Columns 4 to 6 of the 3 x 6 matrix hold the inverse, so its element 13 is in row 1, column 6,
  // at slot 0 + 3 * 5 = 15.
  EXPECT_EQ(t.par(5), gmat[0 + 3 * 5]);
  EXPECT_EQ(t.par(6), gmat[1 + 3 * 5]);

  double G[3][3];
  {
    double a[3][3];
    for (int n = 0; n < 6; ++n)
      a[kRow[n] - 1][kColumn[n] - 1] = a[kColumn[n] - 1][kRow[n] - 1] = g[n];
    const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                       a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                       a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // Taking the next two indices in cyclic order gives each cofactor its sign without a
        // separate factor. Rows follow j and columns follow i, which is the transposition an
        // inverse needs.
        const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
        G[i][j] = (a[r0][c0] * a[r1][c1] - a[r0][c1] * a[r1][c0]) / det;
      }
  }
  double D[6][6];
  for (int q = 0; q < 6; ++q)
    for (int p = 0; p < 6; ++p) {
      const int a = kRow[p] - 1, b = kColumn[p] - 1, c = kRow[q] - 1, d = kColumn[q] - 1;
      // An off-diagonal element stands in two places of the matrix, so its change adds two terms;
      // a diagonal one stands in one place and adds one.
      D[q][p] = c == d ? -G[a][c] * G[b][c] : -(G[a][c] * G[b][d] + G[a][d] * G[b][c]);
    }
  for (int p = 0; p < 6; ++p)
    EXPECT_NEAR(t.par(p + 1), G[kRow[p] - 1][kColumn[p] - 1], 1e-5 * std::fabs(G[0][0]));
  // The bound is scaled by one large derivative, since small ones formed by cancellation cannot
  // match to the same relative precision.
  for (int q = 0; q < 6; ++q)
    for (int p = 0; p < 6; ++p)
      EXPECT_NEAR(t.deriv(q + 1, p + 1), D[q][p], 1e-4 * std::fabs(D[0][0])) << q << ',' << p;
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      double v = 0.0;
      for (int k = 0; k < 6; ++k)
        for (int l = 0; l < 6; ++l)
          v += D[l][j] * D[k][i] * static_cast<double>(reciprocal.anorm(k + 1, l + 1));
      EXPECT_NEAR(t.anorm(i + 1, j + 1), v, 1e-4 * std::fabs(static_cast<double>(t.anorm(1, 1))))
          << i << ',' << j;
      EXPECT_EQ(t.anorm(i + 1, j + 1), t.anorm(j + 1, i + 1));
    }
  // The off-diagonal block is formed once per pair.
  EXPECT_EQ(t.deriv(4, 5), t.deriv(5, 4));
  EXPECT_EQ(t.deriv(4, 6), t.deriv(6, 4));
  EXPECT_EQ(t.deriv(5, 6), t.deriv(6, 5));
}

}  // namespace
}  // namespace latfit
