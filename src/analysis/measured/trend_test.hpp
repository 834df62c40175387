// The residual-trend test of the decision help (see TrendTest in result.hpp).
#pragma once

#include <vector>

#include "measured/dense_matrix.hpp"
#include "measured/result.hpp"

namespace latfit::measured {

// `residual` the normalised residuals √w·r and `design` the whitened Jacobian X = √w·J, both
// already in the order of the observed value, and (XᵀX)⁻¹ = (JᵀWJ)⁻¹, which the fit has.
// Empty with fewer than two degrees of freedom.
std::optional<TrendTest> durbin_watson(const std::vector<double>& residual,
                                       const DenseMatrix& design,
                                       const DenseMatrix& design_cross_inverse);

}  // namespace latfit::measured
