#include "strain/strain_series.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "strained_cells.hpp"

namespace latfit::strain {
namespace {

const Cell kMonoclinic{5.2, 7.1, 8.3, 90.0, 104.5, 90.0};

std::vector<CellWithCovariance> without_covariance(const std::vector<Cell>& cells) {
  std::vector<CellWithCovariance> out;
  for (const Cell& c : cells) out.push_back({c, std::nullopt});
  return out;
}

// A monoclinic cell whose principal axes turn in the ac plane by 0.1 rad a row: the axes are
// recovered at the construction's angle, the values are the construction's, b stays [010].
TEST(StrainSeries, MonoclinicAxesTurnByTheKnownAngle) {
  std::vector<Cell> cells = {kMonoclinic};
  for (int k = 1; k <= 6; ++k)
    cells.push_back(test::cell_of_strain(
        kMonoclinic, test::turned_strain(4e-3 * k, -1e-3 * k, 1.5e-3 * k, 0.3 + 0.1 * k)));
  const StrainSeriesResult r = strain_series(without_covariance(cells), 0, StrainKind::lagrangian);
  ASSERT_TRUE(r.series) << r.error;
  for (int k = 1; k <= 6; ++k) {
    const StrainRow& row = r.series->rows[k];
    // Ascending at the first row: y (−), the turned z (+1.5), the turned x (+4).
    EXPECT_NEAR(row.principal[0], -1e-3 * k, 1e-14);
    EXPECT_NEAR(row.principal[1], 1.5e-3 * k, 1e-14);
    EXPECT_NEAR(row.principal[2], 4e-3 * k, 1e-14);
    EXPECT_NEAR(std::atan2(row.axis[2][2], row.axis[2][0]), 0.3 + 0.1 * k, 1e-12) << k;
    EXPECT_NEAR(std::fabs(row.axis[0][1]), 1.0, 1e-14);
    EXPECT_EQ(row.direction[0].uvw[1] * row.direction[0].uvw[1], 1);
  }
  // The reference row has no strain and the first strained row's axes.
  EXPECT_EQ(r.series->rows[0].principal, Vector3{});
  EXPECT_EQ(r.series->rows[0].axis, r.series->rows[1].axis);
}

// Two principal strains that cross keep their labels: the one along x rises past the one
// along y, and its axis stays x, which ordering by value would have swapped.
TEST(StrainSeries, LabelsFollowTheAxisThroughACrossing) {
  const Cell ref{5, 6, 7, 90, 90, 90};
  std::vector<Cell> cells = {ref};
  for (int k = 1; k <= 6; ++k)
    cells.push_back(test::cell_of_strain(
        ref, {{{1e-3 * k * k - 3e-3 * k, 0, 0}, {0, -1e-3 * k, 0}, {0, 0, 5e-3 * k}}}));
  const StrainSeriesResult r = strain_series(without_covariance(cells), 0, StrainKind::lagrangian);
  ASSERT_TRUE(r.series) << r.error;
  // Row 1: x −2e-3 < y −1e-3; row 6: x +18e-3 > y −6e-3.
  for (int k = 1; k <= 6; ++k) {
    const StrainRow& row = r.series->rows[k];
    EXPECT_NEAR(row.axis[0][0], 1.0, 1e-12) << k;
    EXPECT_NEAR(row.axis[1][1], 1.0, 1e-12) << k;
    EXPECT_NEAR(row.principal[0], 1e-3 * k * k - 3e-3 * k, 1e-14);
  }
}

// A row whose cell is the reference's has no axes of its own: it keeps the previous row's, and
// the next row is matched to those.
TEST(StrainSeries, ARowEqualToTheReferenceKeepsThePreviousAxes) {
  const std::vector<Cell> cells = {
      kMonoclinic, test::cell_of_strain(kMonoclinic, test::turned_strain(4e-3, -1e-3, 1.5e-3, 0.4)),
      kMonoclinic, test::cell_of_strain(kMonoclinic, test::turned_strain(8e-3, -2e-3, 3e-3, 0.5))};
  const StrainSeriesResult r = strain_series(without_covariance(cells), 0, StrainKind::lagrangian);
  ASSERT_TRUE(r.series);
  EXPECT_EQ(r.series->rows[2].axis, r.series->rows[1].axis);
  EXPECT_EQ(r.series->rows[2].principal, Vector3{});
  EXPECT_NEAR(std::atan2(r.series->rows[3].axis[2][2], r.series->rows[3].axis[2][0]), 0.5, 1e-12);
}

TEST(StrainSeries, CovarianceOfTheReferenceIsSharedBetweenRows) {
  Matrix6 c{};
  for (int i = 0; i < 3; ++i) c[i][i] = 1e-8;
  c[4][4] = 1e-4;
  std::vector<CellWithCovariance> cells;
  for (int k = 0; k < 4; ++k)
    cells.push_back(
        {test::cell_of_strain(kMonoclinic, test::turned_strain(1e-3 * k, 2e-3 * k, -1e-3 * k, 0.2)),
         c});
  const StrainSeriesResult r = strain_series(cells, 1, StrainKind::lagrangian);
  ASSERT_TRUE(r.series);
  const StrainSeries& s = *r.series;
  EXPECT_TRUE(s.has_covariance);
  EXPECT_EQ(s.strain_covariance(1, 1), Matrix6{});  // the reference row's is none
  EXPECT_EQ(s.strain_covariance(0, 1), Matrix6{});
  const Matrix3 cross = s.principal_covariance(0, 2), own = s.principal_covariance(2, 2);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(own[i][i], 0.0);
    EXPECT_NE(cross[i][i], 0.0);
    // Cauchy–Schwarz within the row pair.
    EXPECT_LE(cross[i][i] * cross[i][i],
              s.principal_covariance(0, 0)[i][i] * own[i][i] * (1 + 1e-12));
  }
  // The volume's variance by its gradient.
  const Vector6 g = cell_volume_gradient(cells[2].cell);
  double v = 0;
  for (int i = 0; i < 6; ++i) v += g[i] * g[i] * c[i][i];
  EXPECT_NEAR(s.rows[2].volume_variance, v, 1e-15 * v + 1e-300);
}

TEST(StrainSeries, RefusesBadCellsAndReference) {
  const std::vector<Cell> good = {{5, 6, 7, 90, 90, 90}, {5.1, 6, 7, 90, 90, 90}};
  EXPECT_NE(strain_series(without_covariance(good), 2, StrainKind::lagrangian)
                .error.find("reference row 3 is not in the 2 rows"),
            std::string::npos);
  const struct {
    Cell bad;
    const char* message;
  } cases[] = {{{5, 0, 7, 90, 90, 90}, "row 2: a cell edge is not positive"},
               {{5, 6, 7, 120, 120, 120}, "row 2: the cell's angles close no cell"}};
  for (const auto& c : cases) {
    const StrainSeriesResult r =
        strain_series(without_covariance({good[0], c.bad}), 0, StrainKind::lagrangian);
    EXPECT_FALSE(r.series);
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
}

}  // namespace
}  // namespace latfit::strain
