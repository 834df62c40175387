// The cell of a metric tensor: edges, cosines, angles, their e.s.d.s and matrices.
#include "lattice/cell_parameters.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../support/cells.hpp"
#include "lattice/direct_tensor.hpp"

namespace latfit::lattice {
namespace {

// Drives cell_parameters with hand-built metric tensors and covariances, through the short wrapper
// here or directly, and checks the result against values that can be worked out on paper. Results
// have a fixed layout: slots 0 to 2 hold edges, 3 to 5 the cosines of axis pairs 12, 13 and 23,
// and 6 to 8 the matching angles in degrees. The covariance matrices cover six quantities, so an
// angle has an e.s.d. but no row of its own. Doubtful arguments are appended to the caller's
// notes, whose order the tests rely on. The last tests separate rounding noise in a cosine's
// variance from a variance that is really negative.
CellParameters cell_of(const fixtures::Metric& m, numeric::Notes& notes) {
  return cell_parameters(m.tensor, m.covariance, notes);
}

// A tensor of unit edges with g12 given and no variances.
fixtures::Metric unit_edges(float g12) {
  // The elements run 11, 22, 33, 12, 13, 23. With unit diagonal elements g12 is itself the cosine
  // of the angle, which lets the tests choose a cosine directly.
  return {{1.0f, 1.0f, 1.0f, g12, 0.0f, 0.0f}, {}};
}

TEST(CellParameters, CubicReciprocalCell) {
  const fixtures::Metric m = fixtures::cubic_reciprocal();
  numeric::Notes notes;
  const CellParameters cell = cell_of(m, notes);

  EXPECT_EQ(cell.tensor, m.tensor);
  EXPECT_EQ(cell.tensor_covariance, m.covariance);
  for (std::size_t k = 0; k < 3; ++k) {
    // An edge is the root of its diagonal element, so its derivative is 1 / (2 * edge). Here that
    // is 1 / 0.4 = 2.5, which turns a tensor e.s.d. of 1.0e-4 into 2.5e-4.
    EXPECT_FLOAT_EQ(cell.tensor_sigma[k], 1.0e-4f);
    EXPECT_FLOAT_EQ(cell.cell[k], 0.2f);
    EXPECT_FLOAT_EQ(cell.cell_sigma[k], 2.5e-4f);
  }
  for (std::size_t m3 = 3; m3 < 6; ++m3) {
    EXPECT_EQ(cell.tensor_sigma[m3], 0.0f);
    EXPECT_EQ(cell.cell[m3], 0.0f);
    EXPECT_EQ(cell.cell_sigma[m3], 0.0f);
    EXPECT_EQ(cell.cell[m3 + 3], 90.0f);
    EXPECT_EQ(cell.cell_sigma[m3 + 3], 0.0f);
  }
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) {
      // The three edges are tied, so their whole 3 by 3 block holds the same covariance, 2.5e-4
      // squared = 6.25e-8, and correlation 1. A cosine has no variance here, yet its diagonal
      // correlation is still 1 and not 0/0.
      const bool edges = i < 3 && j < 3;
      EXPECT_FLOAT_EQ(cell.covariance(i, j), edges ? 6.25e-8f : 0.0f) << i << ',' << j;
      EXPECT_FLOAT_EQ(cell.correlation(i, j), edges || i == j ? 1.0f : 0.0f) << i << ',' << j;
      EXPECT_FLOAT_EQ(cell.tensor_correlation(i, j), edges || i == j ? 1.0f : 0.0f)
          << i << ',' << j;
    }
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(cell.notes_end, 0u);
}

TEST(CellParameters, DirectMonoclinicCell) {
  numeric::Notes notes;
  const CellParameters cell = cell_of(fixtures::monoclinic_direct(), notes);

  EXPECT_EQ(cell.cell[0], 5.0f);
  EXPECT_EQ(cell.cell[1], 6.0f);
  EXPECT_EQ(cell.cell[2], 7.0f);
  EXPECT_EQ(cell.cell[4], -0.1f);  // cos beta, between axes 1 and 3
  EXPECT_NEAR(cell.cell[7], 95.739174f, 1e-5f);
  // The angle's e.s.d. follows from the cosine's by dividing by the sine and converting to
  // degrees: 1.82662e-4 / sqrt(1 - 0.01) * 180 / pi = 0.0105185.
  EXPECT_NEAR(cell.cell_sigma[4], 1.82662e-4f, 1e-9f);
  EXPECT_NEAR(cell.cell_sigma[7], 0.0105185f, 1e-7f);
  EXPECT_FLOAT_EQ(cell.covariance(0, 4), 2.0e-8f);
  EXPECT_EQ(cell.covariance(4, 0), cell.covariance(0, 4));
  EXPECT_NEAR(cell.correlation(0, 4), 0.1095f, 5e-5f);
  EXPECT_EQ(cell.cell[6], 90.0f);
  EXPECT_EQ(cell.cell[8], 90.0f);
  EXPECT_TRUE(notes.empty());
}

// Cosine covariances up to 1.0E-15 are noise and cleared, undefined ones too; edge
// covariances stay as computed.
TEST(CellParameters, CleansOnlyCosineCovariancesOfNoiseSize) {
  fixtures::Metric m = unit_edges(0.5f);
  m.covariance(0, 1) = m.covariance(1, 0) = 4.0e-16f;
  numeric::Notes notes;
  const CellParameters cell = cell_of(m, notes);
  // Each edge contributes a derivative of 0.5, so 0.5 * 0.5 * 4.0e-16 = 1.0e-16. That is below the
  // noise bound and must survive, because the bound applies to cosines only.
  EXPECT_FLOAT_EQ(cell.covariance(0, 1), 1.0e-16f);
  EXPECT_FLOAT_EQ(cell.covariance(1, 0), 1.0e-16f);
  EXPECT_EQ(cell.covariance(0, 3), 0.0f);  // -5e-17 before cleaning
  EXPECT_EQ(cell.covariance(3, 0), 0.0f);
  EXPECT_EQ(cell.covariance(3, 3), 0.0f);
  EXPECT_TRUE(notes.empty());

  // The same notes are passed again. They were empty until now, so notes[0] below must come from
  // this second call.
  m.covariance(0, 0) = std::numeric_limits<float>::quiet_NaN();
  const CellParameters undefined = cell_of(m, notes);
  EXPECT_TRUE(std::isnan(undefined.covariance(0, 0)));
  // A NaN fails every ordered comparison, so a bound written as "clear if small" would leave it in
  // place. The cosine entries must come out as zero even though the NaN enters their sums.
  EXPECT_EQ(undefined.covariance(0, 3), 0.0f);
  EXPECT_EQ(undefined.covariance(3, 3), 0.0f);
  EXPECT_EQ(undefined.cell_sigma[3], 0.0f);
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].function, numeric::CheckedFunction::square_root);
  EXPECT_EQ(notes[0].what, "e.s.d. of tensor element 11");
}

TEST(CellParameters, NegativeVarianceGivesUndefinedEsdsAndClearedCorrelations) {
  fixtures::Metric m = fixtures::cubic_reciprocal();
  // With the first element's covariances removed, only its diagonal term is left, so the negative
  // variance cannot spread to the other edges.
  m.covariance(0, 1) = m.covariance(1, 0) = m.covariance(0, 2) = m.covariance(2, 0) = 0.0f;
  m.covariance(0, 0) = -1.0e-8f;
  // A note already present checks that the step appends to the list and that notes_end counts the
  // whole list, not just the step's own notes.
  numeric::Notes notes = {{numeric::CheckedFunction::arcsine, 2.0f, "before", 0}};
  const CellParameters cell = cell_of(m, notes);

  EXPECT_TRUE(std::isnan(cell.tensor_sigma[0]));
  EXPECT_TRUE(std::isnan(cell.cell_sigma[0]));
  for (std::size_t j = 0; j < 6; ++j) {
    // Dividing a covariance by an undefined e.s.d. would give NaN; the row is expected to read as
    // uncorrelated instead, with 1 on the diagonal.
    EXPECT_EQ(cell.tensor_correlation(0, j), j == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(cell.correlation(0, j), j == 0 ? 1.0f : 0.0f);
  }
  EXPECT_FLOAT_EQ(cell.cell_sigma[1], 2.5e-4f);
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[1].function, numeric::CheckedFunction::square_root);
  EXPECT_EQ(notes[1].argument, -1.0e-8f);
  EXPECT_EQ(notes[1].what, "e.s.d. of tensor element 11");
  EXPECT_EQ(notes[2].function, numeric::CheckedFunction::square_root);
  // The edge's variance is the tensor's times the squared derivative: 2.5 * 2.5 * -1.0e-8 =
  // -6.25e-8. The note keeps this argument, not the NaN that its root gives.
  EXPECT_FLOAT_EQ(notes[2].argument, -6.25e-8f);
  EXPECT_EQ(notes[2].what, "e.s.d. of cell edge 1");
  EXPECT_EQ(cell.notes_end, 3u);
}

TEST(CellParameters, CosineBeyondOneGivesStraightAngleWithNote) {
  const struct {
    float g12;
    float angle;
  } cases[] = {{1.5f, 0.0f}, {-1.5f, 180.0f}};
  for (const auto& c : cases) {
    numeric::Notes notes;
    const CellParameters cell = cell_of(unit_edges(c.g12), notes);
    EXPECT_FLOAT_EQ(cell.cell[6], c.angle) << c.g12;
    ASSERT_EQ(notes.size(), 1u) << c.g12;
    EXPECT_EQ(notes[0].function, numeric::CheckedFunction::arc_cosine);
    // The note records the cosine as computed, 1.5 or -1.5, although the angle is that of the
    // nearest valid cosine, 1 or -1.
    EXPECT_EQ(notes[0].argument, c.g12);
    EXPECT_EQ(notes[0].what, "cell angle 12");
  }
}

// A hexagonal cell as the refinement leaves it (g22 = g11, g12 = g11 / 2, e.s.d.s of 0.1 %),
// taken to its direct tensor: a = 5, c = 7, gamma fixed at 120 degrees.
DirectTensor hexagonal_direct() {
  const float g11 = 4.0f / (3.0f * (5.0f * 5.0f));
  const float g33 = 1.0f / (7.0f * 7.0f);
  const std::array<float, 6> g = {g11, g11, g33, 0.5f * g11, 0.0f, 0.0f};
  const float s1 = 1.0e-3f * g11;
  const float s3 = 1.0e-3f * g33;
  numeric::Matrix6 v;
  // Elements 11, 22 and 12 are one free parameter with factors 1, 1 and 0.5, so their covariances
  // are products of those factors with one variance. For example v(0, 3) = 0.5 * s1 * s1. Such a
  // change scales the three together and leaves the angle alone, so the exact variance of cos
  // gamma is zero.
  const std::size_t tied[3] = {0, 1, 3};
  const float factor[3] = {1.0f, 1.0f, 0.5f};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) v(tied[i], tied[j]) = factor[i] * factor[j] * (s1 * s1);
  v(2, 2) = s3 * s3;
  const auto direct = direct_tensor(g, v);
  // ASSERT_TRUE cannot be used in a function that returns a value. The check therefore only
  // records a failure, and value_or keeps the return valid if there is no tensor.
  EXPECT_TRUE(direct);
  return direct.value_or(DirectTensor{});
}

// The single-precision sum of the variance of cos gamma before its noise is mended: the
// derivatives of G12 / sqrt(G11 G22), summed k outer, l inner as the cell step sums them.
float raw_cosine_variance(const DirectTensor& d) {
  const auto& G = d.tensor;
  const float a = std::sqrt(G[0]), b = std::sqrt(G[1]);
  const float cosine = G[3] / (b * a);
  // The derivative of the cosine by G11 is -cosine / (2 * G11), and likewise for G22; t holds the
  // shared part. The other three elements do not enter the cosine and keep derivative zero.
  const float t = cosine * -0.5f;
  std::array<float, 6> deriv{};
  deriv[0] = t / G[0];
  deriv[1] = t / G[1];
  deriv[3] = 1.0f / (b * a);
  float sum = 0.0f;
  for (std::size_t k = 0; k < 6; ++k)
    for (std::size_t l = 0; l < 6; ++l) sum += (deriv[l] * deriv[k]) * d.covariance(k, l);
  // The terms cancel almost completely, so the result is mostly rounding error. Regrouping the
  // products or swapping the loops can change its size and even its sign.
  return sum;
}

TEST(CellParameters, HexagonalCosineNoiseIsZeroVariance) {
  const DirectTensor direct = hexagonal_direct();
  numeric::Notes notes;
  const CellParameters cell = cell_parameters(direct.tensor, direct.covariance, notes);

  // The fixture shows the fault: negative, and beyond the absolute bound.
  ASSERT_LT(raw_cosine_variance(direct), -1.0e-15f);

  EXPECT_EQ(cell.cell[3], -0.5f);
  EXPECT_EQ(cell.covariance(3, 3), 0.0f);
  EXPECT_EQ(cell.cell_sigma[3], 0.0f);
  EXPECT_EQ(cell.cell_sigma[6], 0.0f);
  EXPECT_EQ(cell.correlation(3, 3), 1.0f);
  // An unmended negative variance would reach the square root and leave a note, as in the next
  // test.
  EXPECT_TRUE(notes.empty());
}

TEST(CellParameters, ClearlyNegativeCosineVarianceStaysUndefined) {
  fixtures::Metric m = unit_edges(-0.5f);
  m.covariance(3, 3) = -1.0e-6f;
  numeric::Notes notes;
  const CellParameters cell = cell_of(m, notes);
  // With unit edges and only this one variance, the sum has a single nonzero term. Nothing
  // cancels, so the negative value cannot be rounding and must be kept.
  EXPECT_FLOAT_EQ(cell.covariance(3, 3), -1.0e-6f);
  EXPECT_TRUE(std::isnan(cell.cell_sigma[3]));
  EXPECT_TRUE(std::isnan(cell.cell_sigma[6]));
  // The angle's e.s.d. is undefined too but adds no note of its own; it takes the NaN from the
  // cosine.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].what, "e.s.d. of tensor element 12");
  EXPECT_EQ(notes[1].what, "e.s.d. of cosine 12");
}

}  // namespace
}  // namespace latfit::lattice
