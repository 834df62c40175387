// The correlation matrix of the refined parameters the run left free: the tensor elements the
// crystal system does not tie or fix, then the correction when one is refined.
#pragma once

#include <vector>

#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::analysis {

struct ParameterCorrelations {
  // 0..5 for g11 g22 g33 g12 g13 g23, 6 for the correction (the 2θ zero or the Q correction).
  std::vector<int> parameters;
  // Row by row over `parameters`, symmetric: cov_ij / √(cov_ii cov_jj), cov_ij the mean of the
  // two float elements; NaN where a variance is not positive or a value is not finite. The
  // diagonal is 1 wherever the variance is positive.
  std::vector<std::vector<double>> correlation;
};

// From s²·Inv (solution.correction.covariance), before the widening for the wavelength, which
// is not a property of the fit. Empty for a solution that stopped before that matrix.
ParameterCorrelations parameter_correlations(const lattice::Problem& problem,
                                             const lattice::Solution& solution);

}  // namespace latfit::analysis
