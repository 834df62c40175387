/*
 * Checks how the inverse of the normal matrix becomes the variance-covariance matrix V: the
 * inverse in Tencom is multiplied by SUMWR, V takes the place of the normal matrix, and the line
 * for the correction parameter is written according to ICORR. A positive wavelength error SWAVEL
 * then widens the variances of the tensor elements. A test fills control, fit and tencom, calls
 * run(), and compares the report texts and V with values worked out from the inverse, which the
 * step leaves as it was.
 */
#include "results/correction_statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "../support/step_channels.hpp"

namespace latfit {
namespace {

// The statistics step on a Tencom whose inverse (columns 8-14) is filled by hand.
struct StatisticsRun : support::StepChannels {
  Control control;
  Refinement refinement;
  Fit fit;
  Tencom tencom;

  void run() { write_correction_statistics(control, refinement, fit, channels, tencom); }
  // The correlation coefficient of elements k and l of V.
  double v(int k, int l) const { return static_cast<double>(tencom.anorm(k, l)); }
  // Divides by the root of the two variances, so both must be above zero; for an element fixed at
  // zero it would be 0/0.
  double correlation(int k, int l) const { return v(k, l) / std::sqrt(v(k, k) * v(l, l)); }
};

// An orthorhombic inverse: g12, g13, g23 fixed at zero have empty rows and columns. The two
// triangles differ, as a single-precision inverse does.
StatisticsRun orthorhombic(float s2, float swavel) {
  StatisticsRun t;
  t.control.ICORR = 2;
  t.control.WAVEL = 1.54060f;
  t.control.SWAVEL = swavel;
  t.fit.SUMWR = s2;
  t.tencom.PAR = {0.04f, 0.0277778f, 0.0204082f, 0.0f, 0.0f, 0.0f, 0.0003f};
  // Elements 12 and 21 differ in the fourth digit (0.5e-11 and 0.5001e-11), which lets a test tell
  // from which triangle a result came.
  const float inv[4][4] = {{1.0e-11f, 0.5e-11f, -0.3e-11f, 2.0e-9f},
                           {0.5001e-11f, 2.0e-11f, 0.4e-11f, -1.0e-9f},
                           {-0.3e-11f, 0.4e-11f, 1.5e-11f, 0.5e-9f},
                           {2.0e-9f, -1.0e-9f, 0.5e-9f, 1.0e-6f}};
  const int param[4] = {1, 2, 3, 7};
  for (int p = 0; p < 4; ++p) {
    for (int q = 0; q < 4; ++q) t.tencom.inv(param[p], param[q]) = inv[p][q];
  }
  t.tencom.anorm(1, 1) = 123.0f;  // the normal matrix, to be replaced
  return t;
}

TEST(CorrectionStatistics, ScalesAllFortyNineElementsAndWritesNothingWithoutCorrection) {
  StatisticsRun t;
  t.fit.SUMWR = 2.5f;
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) {
      t.tencom.anorm(i, j) = -1.0f;
      t.tencom.inv(i, j) = 0.001f * static_cast<float>(10 * i + j);
    }
  }
  t.run();
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) {
      EXPECT_EQ(t.tencom.anorm(i, j), 2.5f * (0.001f * static_cast<float>(10 * i + j)))
          << i << "," << j;
      EXPECT_EQ(t.tencom.inv(i, j), 0.001f * static_cast<float>(10 * i + j));
    }
  }
  EXPECT_EQ(t.full.text + t.brief.text + t.screen.text, "");
}

TEST(CorrectionStatistics, LineOfTheCorrectionByIcorr) {
  const struct {
    std::int32_t icorr;
    float inv77;
    const char* want;
  } cases[] = {
      // sqrt(1e-8) / (pi/360): the zero's e.s.d. in degrees of 2-theta.
      {3, 1.0e-8f, " THE E.S.D. OF 2-THETA-ZERO IS   0.01146\r\n"},
      {-1, 1.44e-8f,
       " THE CORRECTION COEFFICIENT (ICORR = -1) IS  0.123000E-02 WITH E.S.D.   0.00012\r\n"
       " AND WITH CORRELATION COEFFICIENTS  0.100 -0.200  0.350  0.000 -0.999  1.000\r\n"},
      // An e.s.d. below 0.000005 shows as zero under F10.5.
      {-1, 1.0e-11f,
       " THE CORRECTION COEFFICIENT (ICORR = -1) IS  0.123000E-02 WITH E.S.D.   0.00000\r\n"
       " AND WITH CORRELATION COEFFICIENTS  0.100 -0.200  0.350  0.000 -0.999  1.000\r\n"},
      {0, 1.0f, ""},
  };
  // With SUMWR at 1 the variance is inv(7,7) itself: the root of 1.44e-8 is 1.2e-4, printed as
  // 0.00012 without the conversion to degrees that ICORR = 3 gets.
  for (const auto& c : cases) {
    StatisticsRun t;
    t.control.ICORR = c.icorr;
    t.fit.SUMWR = 1.0f;
    t.tencom.par(7) = 0.00123f;
    t.tencom.inv(7, 7) = c.inv77;
    t.refinement.RCORR = {0.1f, -0.2f, 0.35f, 0.0f, -0.999f, 1.0f};
    t.run();
    EXPECT_EQ(t.full.text, c.want) << c.icorr;
    EXPECT_EQ(t.brief.text + t.screen.text, "");
  }
}

TEST(CorrectionStatistics, WavelengthErrorWidensTensorEsdsKeepingCorrelations) {
  const float s2 = 2.0f;
  StatisticsRun before = orthorhombic(s2, 0.0f);
  before.run();
  StatisticsRun t = orthorhombic(s2, 0.00010f);
  t.run();

  // V77 is 2.0 * 1.0e-6; its root 0.0014142 over pi/360 gives 0.16206 degrees. The relative error
  // 0.0001 / 1.5406 is 0.00649 percent, shown as 0.006.
  EXPECT_EQ(t.full.text,
            " THE E.S.D. OF 2-THETA-ZERO IS   0.16206\r\n"
            " A RELATIVE ERROR OF 0.006 PERCENT IN THE WAVELENGTH IS USED TO CORRECT THE "
            "STANDARD DEVIATIONS.\r\n");
  EXPECT_EQ(t.screen.text, "");

  // The tensor elements go as 1/wavelength**2, hence the factor 2. For g11 the added term is
  // (0.00013 * 0.04)**2 = 2.7e-11, which takes V11 from 2.0e-11 to 4.7e-11.
  const double wlfac = 2.0 * 0.00010 / 1.54060;  // 0.00013 relative e.s.d. per element
  for (int k = 1; k <= 3; ++k) {
    const double g = t.tencom.par(k);
    EXPECT_NEAR(t.v(k, k), before.v(k, k) + (wlfac * g) * (wlfac * g), 1e-6 * t.v(k, k)) << k;
    EXPECT_GT(t.tencom.anorm(k, k), 1.2f * before.tencom.anorm(k, k)) << k;
    for (int l = 1; l <= 3; ++l) {
      if (l == k) continue;
      // The covariances grow along with the variances, so the correlation of elements 1 and 2
      // stays at 0.354. The pair is sorted because both triangles must now agree with the upper
      // one of the V before widening.
      EXPECT_NEAR(t.correlation(k, l), before.correlation(std::min(k, l), std::max(k, l)), 1e-6)
          << k << "," << l;
    }
  }
  // The lower triangle takes the widened upper one.
  EXPECT_EQ(t.tencom.anorm(2, 1), t.tencom.anorm(1, 2));
  // Elements fixed at zero keep zero variance and covariances.
  for (int k = 4; k <= 6; ++k) {
    for (int l = 1; l <= 6; ++l) {
      EXPECT_EQ(t.tencom.anorm(k, l), 0.0f);
      EXPECT_EQ(t.tencom.anorm(l, k), 0.0f);
    }
  }
  // Row and column 7 are not widened.
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(t.tencom.anorm(i, 7), s2 * t.tencom.inv(i, 7)) << i;
    EXPECT_EQ(t.tencom.anorm(7, i), s2 * t.tencom.inv(7, i)) << i;
  }
}

TEST(CorrectionStatistics, NonPositiveWavelengthErrorChangesNothing) {
  for (float swavel : {0.0f, -0.0001f}) {
    StatisticsRun t = orthorhombic(2.0f, swavel);
    t.run();
    EXPECT_EQ(t.full.text, " THE E.S.D. OF 2-THETA-ZERO IS   0.16206\r\n") << swavel;
    for (int i = 1; i <= 7; ++i) {
      // Exact in both triangles: without widening the lower one is not replaced by the upper, and
      // element 21 keeps 2 * 0.5001e-11.
      for (int j = 1; j <= 7; ++j) EXPECT_EQ(t.tencom.anorm(i, j), 2.0f * t.tencom.inv(i, j));
    }
  }
}

TEST(CorrectionStatistics, TiedElementsStayFullyCorrelated) {
  StatisticsRun t;
  t.fit.SUMWR = 1.0f;
  t.control.WAVEL = 1.5406f;
  t.control.SWAVEL = 0.0005f;
  t.tencom.PAR = {0.04f, 0.04f, 0.02f, 0.0f, 0.0f, 0.0f, 0.0f};  // tetragonal: g22 = g11
  // Tied elements are one parameter, so the four entries are equal and the correlation is 1. Both
  // variances grow by (2 * 0.0005 / 1.5406 * 0.04)**2 = 6.7e-10, from 3.0e-10 to 9.7e-10.
  for (int p : {1, 2}) {
    for (int q : {1, 2}) t.tencom.inv(p, q) = 3.0e-10f;
  }
  t.tencom.inv(3, 3) = 1.0e-10f;
  t.tencom.inv(7, 7) = 1.0f;
  t.run();
  EXPECT_EQ(t.tencom.anorm(1, 1), t.tencom.anorm(2, 2));
  EXPECT_GT(t.tencom.anorm(1, 1), 3.0e-10f);
  EXPECT_NEAR(t.correlation(1, 2), 1.0, 1e-6);
  EXPECT_EQ(t.tencom.anorm(1, 3), 0.0f);
}

}  // namespace
}  // namespace latfit
