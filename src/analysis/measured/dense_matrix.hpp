// A small dense matrix in double, row-major, and the symmetric positive-definite solves the
// least squares needs.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace latfit::measured {

class DenseMatrix {
 public:
  DenseMatrix() = default;
  DenseMatrix(std::size_t rows, std::size_t cols, double fill = 0.0)
      : rows_(rows), cols_(cols), a_(rows * cols, fill) {}

  std::size_t rows() const { return rows_; }
  std::size_t cols() const { return cols_; }
  double& operator()(std::size_t i, std::size_t j) { return a_[i * cols_ + j]; }
  double operator()(std::size_t i, std::size_t j) const { return a_[i * cols_ + j]; }
  double* row(std::size_t i) { return a_.data() + i * cols_; }
  const double* row(std::size_t i) const { return a_.data() + i * cols_; }

 private:
  std::size_t rows_ = 0, cols_ = 0;
  std::vector<double> a_;
};

// The inverse of a symmetric positive-definite matrix, by Cholesky after scaling to a unit
// diagonal (so that parameters of very different size do not decide the pivots). Empty when
// the matrix is not positive definite to within the precision of double.
std::optional<DenseMatrix> inverse_spd(const DenseMatrix& a);
// x with a x = b, under the same scaling; empty as above.
std::optional<std::vector<double>> solve_spd(const DenseMatrix& a, const std::vector<double>& b);

}  // namespace latfit::measured
