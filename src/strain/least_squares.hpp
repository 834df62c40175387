// Least squares in double for the series fits: linear by Householder QR (the design's condition
// is not squared as in the normal equations), nonlinear by Levenberg–Marquardt polished with
// Gauss–Newton steps. Weights come as the lower Cholesky factor L of the observations'
// covariance V = L Lᵀ: the residual minimised is |L⁻¹ (y − f)|², which is diagonal weighting
// for a diagonal V and generalised least squares for a full one.
//
// The parameters' covariance is (J̃ᵀ J̃)⁻¹ (J̃ the whitened Jacobian), scaled by χ²/ν when
// ν = n − m > 0, as the series fits do; an unweighted fit has no covariance at ν = 0 (NaN).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace latfit::strain {

struct DenseMatrix {
  std::size_t rows = 0, columns = 0;
  std::vector<double> values;  // row by row

  DenseMatrix() = default;
  DenseMatrix(std::size_t r, std::size_t c) : rows(r), columns(c), values(r * c, 0.0) {}
  double& operator()(std::size_t r, std::size_t c) { return values[r * columns + c]; }
  double operator()(std::size_t r, std::size_t c) const { return values[r * columns + c]; }
};

// The lower factor of a symmetric positive definite matrix; empty when it is not.
std::optional<DenseMatrix> cholesky(const DenseMatrix& spd);
// L⁻¹ B, column by column, for a lower-triangular L.
DenseMatrix solve_lower(const DenseMatrix& lower, const DenseMatrix& b);

struct FitResult {
  std::vector<double> parameter;
  DenseMatrix covariance;
  double chi_square = 0.0;  // of the whitened residuals (the plain sum of squares unweighted)
  int degrees_of_freedom = 0;
  bool scaled = false;  // the covariance is scaled by χ²/ν
  bool weighted = false;

  double su(std::size_t k) const;
};

// Minimises |L⁻¹ (y − X β)|²; `lower` null for an unweighted fit. Empty when the design is
// rank-deficient or there are fewer observations than parameters.
std::optional<FitResult> linear_least_squares(const DenseMatrix& design,
                                              const std::vector<double>& y,
                                              const DenseMatrix* lower);

// A model's values at the observations and its Jacobian (rows: observations) at `parameter`.
using ModelFunction = std::function<void(const std::vector<double>& parameter,
                                         std::vector<double>& value, DenseMatrix& jacobian)>;

struct NonlinearResult {
  std::optional<FitResult> fit;  // empty when it did not converge or is singular
  std::string failure;           // why, when empty
  int iterations = 0;
};

NonlinearResult nonlinear_least_squares(const ModelFunction& model, const std::vector<double>& y,
                                        const DenseMatrix* lower, std::vector<double> start);

}  // namespace latfit::strain
