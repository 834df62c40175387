// The variance-covariance matrix, the correction's e.s.d. and the widening by the
// wavelength's error.
#include "lattice/correction_statistics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace latfit::lattice {
namespace {

// The inputs of the step, the inverse filled by hand.
struct StatisticsCase {
  Settings settings;
  Refinement refinement;
  FitStatistics fit;

  // For tests that expect notes: the caller owns the list and can inspect it afterwards.
  CorrectionStatistics run(numeric::Notes& notes) const {
    return correction_statistics(settings, refinement, fit, notes);
  }
  // For tests that expect a clean run: any note fails the test, so these callers need not check
  // for them.
  CorrectionStatistics run() const {
    numeric::Notes notes;
    const CorrectionStatistics stats = run(notes);
    EXPECT_TRUE(notes.empty());
    return stats;
  }
};

// Works in double so that its own rounding stays far below the tolerance of 1e-6. Both diagonal
// elements must be positive, so callers keep to elements that are free.
double correlation(const numeric::Matrix6& v, std::size_t k, std::size_t l) {
  const double kk = v(k, k), ll = v(l, l), kl = v(k, l);
  return kl / std::sqrt(kk * ll);
}

// An orthorhombic inverse: g12, g13, g23 fixed at zero have empty rows and columns. The two
// triangles differ, as a single-precision inverse does.
StatisticsCase orthorhombic(float s2, float wavelength_sigma) {
  StatisticsCase t;
  t.settings.ICORR = 2;
  t.settings.wavelength = 1.54060f;
  t.settings.wavelength_sigma = wavelength_sigma;
  t.fit.unit_weight_variance = s2;
  t.refinement.reciprocal_tensor = {0.04f, 0.0277778f, 0.0204082f, 0.0f, 0.0f, 0.0f};
  t.refinement.correction = 0.0003f;
  const float inv[4][4] = {{1.0e-11f, 0.5e-11f, -0.3e-11f, 2.0e-9f},
                           {0.5001e-11f, 2.0e-11f, 0.4e-11f, -1.0e-9f},
                           {-0.3e-11f, 0.4e-11f, 1.5e-11f, 0.5e-9f},
                           {2.0e-9f, -1.0e-9f, 0.5e-9f, 1.0e-6f}};
  // The 4 by 4 table is spread over the 7 by 7 inverse: rows 0 to 2 are g11, g22 and g33, and row
  // 3 goes to index 6, the correction parameter.
  const std::size_t param[4] = {0, 1, 2, 6};
  for (std::size_t p = 0; p < 4; ++p)
    for (std::size_t q = 0; q < 4; ++q) t.refinement.inverse(param[p], param[q]) = inv[p][q];
  return t;
}

TEST(CorrectionStatistics, ScalesAllFortyNineElements) {
  StatisticsCase t;
  t.fit.unit_weight_variance = 2.5f;
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = 0; j < 7; ++j)
      t.refinement.inverse(i, j) = 0.001f * static_cast<float>(10 * i + j + 11);
  const CorrectionStatistics stats = t.run();
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = 0; j < 7; ++j) {
      // Exact equality is intended: both sides are the same single-precision product.
      EXPECT_EQ(stats.covariance(i, j), 2.5f * t.refinement.inverse(i, j)) << i << ',' << j;
      if (i < 6 && j < 6) {
        EXPECT_EQ(stats.tensor_covariance(i, j), stats.covariance(i, j));
      }
    }
  EXPECT_FALSE(stats.widened);
  EXPECT_EQ(stats.wavelength_error_percent, 0.0f);
}

TEST(CorrectionStatistics, EsdOfTheCorrectionByIcorr) {
  const struct {
    std::int32_t ICORR;
    float inverse77;
    double want;
  } cases[] = {
      // The zero's e.s.d. in degrees of 2-theta.
      {3, 1.0e-8f, 1.0e-4 * 360 / std::numbers::pi},
      // The Q correction's in its own unit, however small.
      {-1, 1.44e-8f, 1.2e-4},
      {-1, 1.0e-11f, std::sqrt(1.0e-11)},
      {0, 1.0f, 1.0},
  };
  for (const auto& c : cases) {
    StatisticsCase t;
    t.settings.ICORR = c.ICORR;
    t.fit.unit_weight_variance = 1.0f;
    t.refinement.inverse(6, 6) = c.inverse77;
    const CorrectionStatistics stats = t.run();
    // The tolerance is relative because the expected values span orders of magnitude. An inverse
    // of 1.0e-11 gives about 3.2e-6, against which a fixed 1e-6 would hardly test anything.
    EXPECT_NEAR(stats.correction_sigma, c.want, 1e-6 * c.want) << c.ICORR;
    EXPECT_EQ(stats.notes_after_sigma, 0u);
  }
}

TEST(CorrectionStatistics, WavelengthErrorWidensTensorEsdsKeepingCorrelations) {
  const float s2 = 2.0f;
  // The same case with no wavelength error gives the unwidened matrix to compare against.
  const CorrectionStatistics before = orthorhombic(s2, 0.0f).run();
  const StatisticsCase t = orthorhombic(s2, 0.00010f);
  const CorrectionStatistics stats = t.run();

  EXPECT_TRUE(stats.widened);
  EXPECT_NEAR(stats.wavelength_error_percent, 100 * 0.0001 / 1.5406, 1e-8);
  // ICORR 2 also reports in degrees of 2-theta. The variance is 2.0 * 1.0e-6, and 360 / pi is 180
  // / pi doubled, as 2-theta is twice theta.
  EXPECT_NEAR(stats.correction_sigma, std::sqrt(2.0e-6) * 360 / std::numbers::pi, 1e-6);
  const numeric::Matrix6& v = stats.tensor_covariance;
  const numeric::Matrix6& v0 = before.tensor_covariance;
  // The factor 2 comes from Bragg's law, where a reciprocal tensor element varies as the inverse
  // square of the wavelength, so its relative error is doubled.
  const double wlfac = 2.0 * 0.00010 / 1.54060;  // 0.00013 relative e.s.d. per element
  for (std::size_t k = 0; k < 3; ++k) {
    const double g = t.refinement.reciprocal_tensor[k];
    const double widened = v(k, k), unwidened = v0(k, k);
    // Independent errors add as squares. For g11 the added e.s.d. is 1.298e-4 * 0.04 = 5.19e-6, so
    // the variance grows from 2.0e-11 to about 4.7e-11.
    EXPECT_NEAR(widened, unwidened + (wlfac * g) * (wlfac * g), 1e-6 * widened) << k;
    // Guards against a widening too small to notice; the weakest case, g33, still grows by a
    // factor of about 1.23.
    EXPECT_GT(v(k, k), 1.2f * v0(k, k)) << k;
    for (std::size_t l = 0; l < 3; ++l) {
      if (l == k) continue;
      // The reference is always taken from the upper triangle, since that is the one widened. The
      // lower one starts from 0.5001 instead of 0.5, which alone shifts the correlation by about
      // 7e-5, well over the tolerance.
      EXPECT_NEAR(correlation(v, k, l), correlation(v0, std::min(k, l), std::max(k, l)), 1e-6)
          << k << "," << l;
    }
  }
  // The lower triangle takes the widened upper one.
  EXPECT_EQ(v(1, 0), v(0, 1));
  // Elements fixed at zero keep zero variance and covariances.
  for (std::size_t k = 3; k < 6; ++k)
    for (std::size_t l = 0; l < 6; ++l) {
      // The widening is relative, so an element of zero gains nothing. Rescaling its covariances
      // by a ratio of zero variances would give NaN, which these checks would catch.
      EXPECT_EQ(v(k, l), 0.0f);
      EXPECT_EQ(v(l, k), 0.0f);
    }
  // The matrix of all seven parameters is not widened.
  for (std::size_t i = 0; i < 7; ++i)
    for (std::size_t j = 0; j < 7; ++j)
      EXPECT_EQ(stats.covariance(i, j), s2 * t.refinement.inverse(i, j)) << i << ',' << j;
}

TEST(CorrectionStatistics, NonPositiveWavelengthErrorChangesNothing) {
  // The negative value matters because the widening squares the error: without a test of the sign,
  // -0.0001 would widen just as 0.0001 does.
  for (const float sigma : {0.0f, -0.0001f}) {
    const StatisticsCase t = orthorhombic(2.0f, sigma);
    const CorrectionStatistics stats = t.run();
    EXPECT_FALSE(stats.widened) << sigma;
    for (std::size_t i = 0; i < 6; ++i)
      for (std::size_t j = 0; j < 6; ++j)
        EXPECT_EQ(stats.tensor_covariance(i, j), 2.0f * t.refinement.inverse(i, j));
  }
}

TEST(CorrectionStatistics, TiedElementsStayFullyCorrelated) {
  StatisticsCase t;
  t.fit.unit_weight_variance = 1.0f;
  t.settings.wavelength = 1.5406f;
  t.settings.wavelength_sigma = 0.0005f;
  t.refinement.reciprocal_tensor = {0.04f, 0.04f, 0.02f, 0.0f, 0.0f, 0.0f};  // g22 = g11
  // Equal variances and covariances of 3.0e-10 make the first two elements one parameter, with
  // correlation exactly 1 before the widening.
  for (const std::size_t p : {0, 1})
    for (const std::size_t q : {0, 1}) t.refinement.inverse(p, q) = 3.0e-10f;
  t.refinement.inverse(2, 2) = 1.0e-10f;
  t.refinement.inverse(6, 6) = 1.0f;
  // Binding a reference to a member of the returned temporary keeps the whole temporary alive
  // until the end of the test.
  const numeric::Matrix6& v = t.run().tensor_covariance;
  EXPECT_EQ(v(0, 0), v(1, 1));
  // The added part is (2 * 0.0005 / 1.5406 * 0.04) squared, about 6.7e-10, more than the original
  // variance.
  EXPECT_GT(v(0, 0), 3.0e-10f);
  EXPECT_NEAR(correlation(v, 0, 1), 1.0, 1e-6);
  // The widening keeps correlations, so a pair that was uncorrelated stays so, although the
  // wavelength's error is common to both.
  EXPECT_EQ(v(0, 2), 0.0f);
}

// The notes of the correction's e.s.d. come before the lines of the correction, those of the
// widening after them.
TEST(CorrectionStatistics, NotesOfTheEsdAndOfTheWidening) {
  StatisticsCase t;
  t.settings.ICORR = -1;
  t.settings.wavelength = 1.0f;
  t.settings.wavelength_sigma = 1.0f;  // twice each element added to its e.s.d.
  t.fit.unit_weight_variance = 1.0f;
  // With a doubled relative error of 2, the first element adds (2.0e19) squared = 4.0e38, which
  // exceeds the largest float, about 3.4e38. The sum becomes infinite, while 3.0e38 by itself
  // still fits.
  t.refinement.reciprocal_tensor = {1.0e19f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f};
  t.refinement.inverse(0, 0) = 3.0e38f;  // widened beyond the largest float
  t.refinement.inverse(1, 1) = 1.0e-10f;
  t.refinement.inverse(6, 6) = -1.0e-12f;
  numeric::Notes notes;
  const CorrectionStatistics stats = t.run(notes);
  EXPECT_TRUE(std::isnan(stats.correction_sigma));
  // The size is asserted first, as indexing a shorter list below would be undefined. The second
  // element widens to a finite variance and leaves no note.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].function, numeric::CheckedFunction::square_root);
  EXPECT_EQ(notes[0].argument, -1.0e-12f);
  EXPECT_EQ(notes[0].what, "VARIANCE OF THE CORRECTION PARAMETER");
  EXPECT_EQ(notes[1].argument, std::numeric_limits<float>::infinity());
  EXPECT_EQ(notes[1].what, "WIDENED VARIANCE OF G11");
  // The two counts divide the one list: notes before index 1 belong to the correction's e.s.d.,
  // those from there up to notes_end to the widening.
  EXPECT_EQ(stats.notes_after_sigma, 1u);
  EXPECT_EQ(stats.notes_end, 2u);
  // The infinite variance is noted but stays in the matrix; it is not replaced by the unwidened
  // value.
  EXPECT_EQ(stats.tensor_covariance(0, 0), std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace latfit::lattice
