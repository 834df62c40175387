#include "analysis/hat_matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for fabs
#include <vector>

#include "synthetic_fit.hpp"

namespace latfit::analysis {
namespace {

// Columns of very different size (as h² beside the correction column, times √w): the QR
// route against X (XᵀX)⁻¹ Xᵀ formed directly with the test's Gauss-Jordan.
TEST(HatMatrix, MatchesTheDirectFormula) {
  const std::size_t n = 12, p = 4;
  const double scale[p] = {1e6, 1, 1e-3, 1e3};
  analysis_test::Noise noise(11);
  DesignMatrix x{n, p, {}};
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < p; ++j) x.values.push_back(scale[j] * noise.next());

  std::vector<double> xtx(p * p, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t b = 0; b < p; ++b) xtx[a * p + b] += x(i, a) * x(i, b);
  const std::vector<double> inv =
      analysis_test::solve_and_invert(xtx, std::vector<double>(p)).second;

  const auto hat = hat_matrix(x);
  ASSERT_TRUE(hat);
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<double> z(p, 0.0);  // (XᵀX)⁻¹ x_i
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t b = 0; b < p; ++b) z[a] += inv[a * p + b] * x(i, b);
    double h = 0;
    for (std::size_t a = 0; a < p; ++a) h += x(i, a) * z[a];
    EXPECT_NEAR(hat->leverage[i], h, 1e-10) << "row " << i;
    for (std::size_t a = 0; a < p; ++a)
      EXPECT_NEAR(hat->influence[i * p + a], z[a], 1e-9 * std::fabs(z[a]) + 1e-300)
          << "row " << i << " column " << a;
    sum += hat->leverage[i];
  }
  EXPECT_NEAR(sum, 4, 1e-12);
}

TEST(HatMatrix, RefusesWhatItCannotInvert) {
  EXPECT_FALSE(hat_matrix({0, 0, {}}));
  EXPECT_FALSE(hat_matrix({1, 2, {1, 2}}));              // fewer rows than columns
  EXPECT_FALSE(hat_matrix({2, 2, {1, 2}}));              // values missing
  EXPECT_FALSE(hat_matrix({3, 2, {1, 2, 2, 4, 3, 6}}));  // collinear columns
  EXPECT_FALSE(hat_matrix({3, 2, {1, 0, 2, 0, 3, 0}}));  // a zero column
  EXPECT_FALSE(hat_matrix({2, 1, {1, std::nan("")}}));
  const auto square = hat_matrix({2, 2, {1, 2, 3, 4}});
  ASSERT_TRUE(square);
  EXPECT_NEAR(square->leverage[0], 1, 1e-15);
  EXPECT_NEAR(square->leverage[1], 1, 1e-15);
}

}  // namespace
}  // namespace latfit::analysis
