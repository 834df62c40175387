// Least squares in double for the series fits: linear by Householder QR (the design's condition
// is not squared as in the normal equations), nonlinear by Levenberg–Marquardt finished with
// Gauss–Newton steps.
//
// The observations' covariance is V = D + W Wᵀ: independent errors (D diagonal) and a few
// shared ones (W, n × r; the reference row's error in a strain series, r ≤ 6). Generalised least
// squares, min (y − f)ᵀ V⁻¹ (y − f), is solved as the equivalent problem in (β, z)
//   min |D^(−½) (y − f(β) − W z)|² + |z|²
// (the shared errors as r more unknowns with unit prior): its β, its minimum χ² and the β block
// of its covariance are those of the generalised problem (Woodbury), in O(n) and not O(n³).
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

// V = diag(variance) + shared sharedᵀ; `shared` has no columns for independent observations.
struct ObservationCovariance {
  std::vector<double> variance;  // each > 0
  DenseMatrix shared;            // n × r
};

// A factor L (n × r, r the rank) with L Lᵀ = C for a symmetric positive semidefinite C, by
// Cholesky with pivoting; pivots below 1e-14 of the largest diagonal element are rank lost.
// Empty when C is not positive semidefinite.
std::optional<DenseMatrix> semidefinite_factor(const DenseMatrix& c);

struct FitResult {
  std::vector<double> parameter;
  DenseMatrix covariance;
  double chi_square = 0.0;  // of the whitened residuals (the plain sum of squares unweighted)
  int degrees_of_freedom = 0;
  bool scaled = false;  // the covariance is scaled by χ²/ν
  bool weighted = false;

  double su(std::size_t k) const;
};

// `covariance` null for an unweighted fit. Empty when the design is rank-deficient or there are
// fewer observations than parameters.
std::optional<FitResult> linear_least_squares(const DenseMatrix& design,
                                              const std::vector<double>& y,
                                              const ObservationCovariance* covariance);

// A model's values at the observations and its Jacobian (rows: observations) at `parameter`.
using ModelFunction = std::function<void(const std::vector<double>& parameter,
                                         std::vector<double>& value, DenseMatrix& jacobian)>;

struct NonlinearResult {
  std::optional<FitResult> fit;  // empty when it did not converge or is singular
  std::string failure;           // why, when empty
  int iterations = 0;
};

NonlinearResult nonlinear_least_squares(const ModelFunction& model, const std::vector<double>& y,
                                        const ObservationCovariance* covariance,
                                        std::vector<double> start);

}  // namespace latfit::strain
