#include "strain/least_squares.hpp"

#include <gtest/gtest.h>

namespace latfit::strain {
namespace {

DenseMatrix matrix(std::size_t n, std::initializer_list<double> values) {
  DenseMatrix m(n, values.size() / n);
  m.values.assign(values);
  return m;
}

// A rank-deficient covariance (a fixed angle, a tie) has a factor of its rank; one that is not
// semidefinite has none.
TEST(SemidefiniteFactor, RankAndReconstruction) {
  const DenseMatrix cases[] = {
      matrix(3, {4, 2, 0, 2, 1, 0, 0, 0, 9}),          // rank 2: rows 1 and 2 tied
      matrix(3, {1e-8, 0, 0, 0, 0, 0, 0, 0, 2.5e-5}),  // rank 2: an exact middle value
      matrix(2, {2, 1, 1, 2}),                         // rank 2
      matrix(2, {0, 0, 0, 0}),                         // rank 0
  };
  const std::size_t ranks[] = {2, 2, 2, 0};
  for (std::size_t c = 0; c < 4; ++c) {
    const std::optional<DenseMatrix> l = semidefinite_factor(cases[c]);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->columns, ranks[c]);
    for (std::size_t i = 0; i < cases[c].rows; ++i)
      for (std::size_t j = 0; j < cases[c].rows; ++j) {
        double s = 0;
        for (std::size_t k = 0; k < l->columns; ++k) s += (*l)(i, k) * (*l)(j, k);
        EXPECT_NEAR(s, cases[c](i, j), 1e-15 * 9) << c << i << j;
      }
  }
  EXPECT_FALSE(semidefinite_factor(matrix(2, {1, 2, 2, 1})));
}

// Two observations sharing one error (V = I + w wᵀ) against the generalised least squares
// written out with V⁻¹: a mean of y = (1, 3) with w = (0, 2) weights the first 5 : 1.
TEST(LinearLeastSquares, SharedErrorsAreGeneralisedLeastSquares) {
  ObservationCovariance v{{1.0, 1.0}, matrix(2, {0.0, 2.0})};
  const std::optional<FitResult> f = linear_least_squares(matrix(2, {1, 1}), {1.0, 3.0}, &v);
  ASSERT_TRUE(f);
  // V = [[1, 0], [0, 5]]: β = (1 + 3/5)/(1 + 1/5) = 4/3, χ² = (1/3)² + (5/3)²/5, ν = 1.
  EXPECT_NEAR(f->parameter[0], 4.0 / 3.0, 1e-15);
  EXPECT_NEAR(f->chi_square, 1.0 / 9 + 5.0 / 9, 1e-15);
  EXPECT_NEAR(f->covariance(0, 0), (1 / 1.2) * f->chi_square, 1e-15);
  EXPECT_FALSE(linear_least_squares(matrix(1, {1, 2}), {1.0}, nullptr));
}

}  // namespace
}  // namespace latfit::strain
