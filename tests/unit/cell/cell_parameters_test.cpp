/*
 * Checks how cell_parameters turns the metric tensor and variances in a Tencom into edges, cosines
 * and angles with e.s.d.s, covariances and correlations. A test fills par and the left 6 x 6 block
 * of anorm, makes the call, then looks at the returned cell, at the derivatives and tensor
 * correlations left in the Tencom, and at the messages on the StringChannel. Several tests turn on
 * rounding: cosine variances of noise size must become zero, while clearly negative ones stay
 * undefined and are reported.
 */
#include "cell/cell_parameters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cell/direct_tensor.hpp"
#include "examples.hpp"

namespace latfit {
namespace {

TEST(CellParameters, CubicReciprocalCell) {
  Tencom t = cell_test::cubic_reciprocal();
  records::StringChannel screen;
  const CellParameters cell = cell_parameters(t, screen);

  // The edge is sqrt(0.04) = 0.2 and its derivative 0.5 / 0.2 = 2.5, so a tensor e.s.d. of
  // sqrt(1e-8) = 1e-4 becomes 2.5e-4.
  for (int k = 1; k <= 3; ++k) {
    EXPECT_FLOAT_EQ(cell.sigg(k), 1.0e-4f);
    EXPECT_FLOAT_EQ(cell.vec(k), 0.2f);
    EXPECT_FLOAT_EQ(cell.sigv(k), 2.5e-4f);
    EXPECT_FLOAT_EQ(t.deriv(k, k), 2.5f);
  }
  for (int m = 4; m <= 6; ++m) {
    EXPECT_EQ(cell.vec(m), 0.0f);
    EXPECT_EQ(cell.sigv(m), 0.0f);
    EXPECT_EQ(cell.vec(m + 3), 90.0f);
    EXPECT_EQ(cell.sigv(m + 3), 0.0f);
  }
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const bool edges = i <= 3 && j <= 3;
      // Edge covariances are 2.5 * 2.5 * 1e-8 = 6.25e-8, and dividing by 2.5e-4 squared gives a
      // correlation of 1. The diagonal is 1 even for the cosines, whose variance is zero.
      EXPECT_FLOAT_EQ(cell.vcv(i, j), edges ? 6.25e-8f : 0.0f) << i << ',' << j;
      EXPECT_FLOAT_EQ(cell.crv(i, j), edges || i == j ? 1.0f : 0.0f) << i << ',' << j;
      // Columns 7 to 12 of anorm receive the correlations of the tensor elements, beside the
      // covariances they come from.
      EXPECT_FLOAT_EQ(t.anorm(i, 6 + j), edges || i == j ? 1.0f : 0.0f) << i << ',' << j;
    }
  EXPECT_EQ(screen.text, "");
}

// The cells outside columns 7 to 12 of the first six rows get marker values first, so that a stray
// write shows up as a difference from the copy.
TEST(CellParameters, LeavesTensorMatrixRowSevenAndLastColumnsUnchanged) {
  Tencom t = cell_test::cubic_reciprocal();
  t.par(7) = 0.125f;
  for (int j = 1; j <= 14; ++j) t.anorm(7, j) = static_cast<float>(j);
  for (int i = 1; i <= 6; ++i) {
    t.anorm(i, 13) = -1.0f;
    t.anorm(i, 14) = -2.0f;
  }
  const Tencom before = t;
  records::StringChannel screen;
  cell_parameters(t, screen);

  EXPECT_EQ(t.PAR, before.PAR);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 14; ++j)
      if (i == 7 || j <= 6 || j >= 13) {
        EXPECT_EQ(t.anorm(i, j), before.anorm(i, j)) << i << ',' << j;
      }
  EXPECT_EQ(t.IPOW1, -2);
  EXPECT_EQ(t.IPOW2, -1);
}

// cos beta is -3.5 / (5 * 7) = -0.1. Its e.s.d. of 1.82662e-4, divided by sin beta = 0.994987 and
// turned into degrees, gives 0.0105185. The covariance with edge 1 is 0.1 * 0.002 * 1e-4 = 2e-8,
// from the derivatives of the edge and the cosine by g11.
TEST(CellParameters, DirectMonoclinicCell) {
  Tencom t = cell_test::monoclinic_direct();
  records::StringChannel screen;
  const CellParameters cell = cell_parameters(t, screen);

  EXPECT_EQ(cell.vec(1), 5.0f);
  EXPECT_EQ(cell.vec(2), 6.0f);
  EXPECT_EQ(cell.vec(3), 7.0f);
  EXPECT_EQ(cell.vec(5), -0.1f);
  EXPECT_NEAR(cell.vec(8), 95.739174f, 1e-5f);
  EXPECT_NEAR(cell.sigv(5), 1.82662e-4f, 1e-9f);
  EXPECT_NEAR(cell.sigv(8), 0.0105185f, 1e-7f);
  EXPECT_FLOAT_EQ(cell.vcv(1, 5), 2.0e-8f);
  EXPECT_EQ(cell.vcv(5, 1), cell.vcv(1, 5));
  EXPECT_NEAR(cell.crv(1, 5), 0.1095f, 5e-5f);
  EXPECT_EQ(cell.vec(7), 90.0f);
  EXPECT_EQ(cell.vec(9), 90.0f);
  EXPECT_EQ(screen.text, "");
}

// Cosine covariances up to 1.0E-15 are noise and cleared, undefined ones too; edge
// covariances stay as computed.
TEST(CellParameters, CleansOnlyCosineCovariancesOfNoiseSize) {
  Tencom t;
  for (int k = 1; k <= 3; ++k) t.par(k) = 1.0f;
  t.par(4) = 0.5f;
  t.anorm(1, 2) = t.anorm(2, 1) = 4.0e-16f;
  records::StringChannel screen;
  const CellParameters cell = cell_parameters(t, screen);
  // 0.5 * 0.5 * 4e-16 = 1e-16 lies under the noise bound and is kept, because both parameters are
  // edges.
  EXPECT_FLOAT_EQ(cell.vcv(1, 2), 1.0e-16f);
  EXPECT_FLOAT_EQ(cell.vcv(2, 1), 1.0e-16f);
  // The edge derivative 0.5 times 4e-16 times the cosine derivative -0.25 gives the value that is
  // cleared.
  EXPECT_EQ(cell.vcv(1, 4), 0.0f);  // -5e-17 before cleaning
  EXPECT_EQ(cell.vcv(4, 1), 0.0f);
  EXPECT_EQ(cell.vcv(4, 4), 0.0f);

  // One undefined variance reaches every sum that uses g11. Edge 1 keeps the NaN, while the cosine
  // entries are set to zero and so give an e.s.d. of zero.
  t.anorm(1, 1) = std::numeric_limits<float>::quiet_NaN();
  const CellParameters undefined = cell_parameters(t, screen);
  EXPECT_TRUE(std::isnan(undefined.vcv(1, 1)));
  EXPECT_EQ(undefined.vcv(1, 4), 0.0f);
  EXPECT_EQ(undefined.vcv(4, 4), 0.0f);
  EXPECT_EQ(undefined.sigv(4), 0.0f);
  EXPECT_NE(screen.text.find("SQRT"), std::string::npos);
}

TEST(CellParameters, NegativeVarianceGivesUndefinedEsdsAndClearedCorrelations) {
  Tencom t = cell_test::cubic_reciprocal();
  // Taking away the covariances of element 1 confines the negative variance to edge 1; edge 2
  // keeps its normal e.s.d.
  t.anorm(1, 2) = t.anorm(2, 1) = t.anorm(1, 3) = t.anorm(3, 1) = 0.0f;
  t.anorm(1, 1) = -1.0e-8f;
  records::StringChannel screen;
  const CellParameters cell = cell_parameters(t, screen);

  EXPECT_TRUE(std::isnan(cell.sigg(1)));
  EXPECT_TRUE(std::isnan(cell.sigv(1)));
  for (int j = 1; j <= 6; ++j) {
    EXPECT_EQ(t.anorm(1, 6 + j), j == 1 ? 1.0f : 0.0f);
    EXPECT_EQ(cell.crv(1, j), j == 1 ? 1.0f : 0.0f);
  }
  EXPECT_FLOAT_EQ(cell.sigv(2), 2.5e-4f);
  // The tensor e.s.d.s are taken before those of the cell, hence the order of the messages. The
  // second argument is 2.5 * 2.5 * -1e-8 = -6.25e-8.
  EXPECT_EQ(screen.text,
            " SQRT ERROR: ARGUMENT -1.000000E-08 IS NEGATIVE, RESULT SET TO UNDEFINED (e.s.d. "
            "of tensor element 11)\r\n"
            " SQRT ERROR: ARGUMENT -6.250000E-08 IS NEGATIVE, RESULT SET TO UNDEFINED (e.s.d. "
            "of cell edge 1)\r\n");
}

TEST(CellParameters, CosineBeyondOneGivesStraightAngleWithReport) {
  struct Case {
    float g12;
    float angle;
  };
  // With unit edges the cosine equals g12, so 1.5 and -1.5 lie outside the range of the arc
  // cosine. The angle goes to the nearer end, 0 or 180, instead of NaN.
  for (const Case c : {Case{1.5f, 0.0f}, Case{-1.5f, 180.0f}}) {
    Tencom t;
    for (int k = 1; k <= 3; ++k) t.par(k) = 1.0f;
    t.par(4) = c.g12;
    records::StringChannel screen;
    const CellParameters cell = cell_parameters(t, screen);
    EXPECT_FLOAT_EQ(cell.vec(7), c.angle) << c.g12;
    EXPECT_NE(screen.text.find("ACOS"), std::string::npos) << c.g12;
  }
}

// A hexagonal cell as the refinement leaves it (g22 = g11, g12 = g11 / 2, e.s.d.s of 0.1 %),
// taken to its direct tensor: a = 5, c = 7, gamma fixed at 120 degrees.
Tencom hexagonal_direct() {
  Tencom t;
  const float g11 = 4.0f / (3.0f * (5.0f * 5.0f));
  const float g33 = 1.0f / (7.0f * 7.0f);
  t.par(1) = t.par(2) = g11;
  t.par(3) = g33;
  t.par(4) = 0.5f * g11;
  const float s1 = 1.0e-3f * g11;
  const float s3 = 1.0e-3f * g33;
  // Elements 11, 22 and 12 move as one parameter, so their block is fully correlated: V(1,4) is
  // 0.5 * s1 * s1 and V(4,4) is 0.25 * s1 * s1.
  const int tied[3] = {1, 2, 4};
  const float factor[3] = {1.0f, 1.0f, 0.5f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) t.anorm(tied[i], tied[j]) = factor[i] * factor[j] * (s1 * s1);
  t.anorm(3, 3) = s3 * s3;

  std::array<float, 18> gmat{};
  gmat[0] = gmat[4] = g11;
  gmat[8] = g33;
  gmat[1] = gmat[3] = t.par(4);
  EXPECT_TRUE(direct_tensor(gmat, t));
  return t;
}

// The raw single-precision sum of the variance of cos gamma, as accumulated for the cell.
float raw_cosine_variance(const Tencom& t) {
  // Call this after cell_parameters: deriv must hold the derivatives of the cell, not those
  // direct_tensor left. The float type matters too, since the rounding left by the sum is what the
  // test looks at.
  float sum = 0.0f;
  for (int k = 1; k <= 6; ++k)
    for (int l = 1; l <= 6; ++l) sum += (t.deriv(l, 4) * t.deriv(k, 4)) * t.anorm(k, l);
  return sum;
}

// Scaling g11, g22 and g12 together leaves cos gamma at -0.5, so its true variance is zero and
// whatever the sum leaves is rounding.
TEST(CellParameters, HexagonalCosineNoiseIsZeroVariance) {
  Tencom t = hexagonal_direct();
  records::StringChannel screen;
  const CellParameters cell = cell_parameters(t, screen);

  // The fixture shows the fault: negative, and beyond the absolute bound.
  const float raw = raw_cosine_variance(t);
  // A raw sum within 1e-15 of zero would be cleared by the fixed bound alone, and the checks below
  // would show nothing more.
  ASSERT_LT(raw, -1.0e-15f);

  EXPECT_EQ(cell.vec(4), -0.5f);
  EXPECT_EQ(cell.vcv(4, 4), 0.0f);
  EXPECT_EQ(cell.sigv(4), 0.0f);
  EXPECT_EQ(cell.sigv(7), 0.0f);
  EXPECT_EQ(cell.crv(4, 4), 1.0f);
  EXPECT_EQ(screen.text, "");
}

TEST(CellParameters, ClearlyNegativeCosineVarianceStaysUndefined) {
  Tencom t;
  for (int k = 1; k <= 3; ++k) t.par(k) = 1.0f;
  t.par(4) = -0.5f;
  // Here the variance comes from one term with derivative 1, so nothing cancels and -1e-6 cannot
  // be rounding; it must stay visible as an undefined e.s.d.
  t.anorm(4, 4) = -1.0e-6f;
  records::StringChannel screen;
  const CellParameters cell = cell_parameters(t, screen);
  EXPECT_FLOAT_EQ(cell.vcv(4, 4), -1.0e-6f);
  EXPECT_TRUE(std::isnan(cell.sigv(4)));
  EXPECT_TRUE(std::isnan(cell.sigv(7)));
  EXPECT_NE(screen.text.find("cosine 12"), std::string::npos);
}

}  // namespace
}  // namespace latfit
