/*
 * Normalises the covariance of the refinement to correlations over the parameters that were really
 * free. The parameter list doubles as the index list into the full covariance matrix, so row r of
 * the result refers to parameters[r] and not to element r.
 */
#include "analysis/parameter_correlations.hpp"

#include <cmath>  // for sqrt, isfinite, nan

#include "analysis/free_parameters.hpp"

namespace latfit::analysis {

ParameterCorrelations parameter_correlations(const lattice::Problem& problem,
                                             const lattice::Solution& solution) {
  ParameterCorrelations out;
  if (solution.stop != lattice::Stop::none &&
      solution.stop != lattice::Stop::singular_reciprocal_tensor)
    return out;
  out.parameters = free_parameters(problem.settings.ISYM).elements;
  if (problem.settings.ICORR != 0) out.parameters.push_back(6);

  const auto cov = [&](int i, int j) {
    return static_cast<double>(
        solution.correction.covariance(static_cast<std::size_t>(i), static_cast<std::size_t>(j)));
  };
  const std::size_t n = out.parameters.size();
  // Starting from NaN lets the loop skip an undefined pair and leave it marked as such.
  out.correlation.assign(n, std::vector<double>(n, std::nan("")));
  for (std::size_t r = 0; r < n; ++r) {
    for (std::size_t c = 0; c < n; ++c) {
      const int i = out.parameters[r], j = out.parameters[c];
      const double product = cov(i, i) * cov(j, j);
      // The float matrix is symmetric only to its rounding.
      const double covariance = (cov(i, j) + cov(j, i)) / 2;
      if (!(cov(i, i) > 0) || !(cov(j, j) > 0) || !std::isfinite(product) ||
          !std::isfinite(covariance))
        continue;
      // Variances 4 and 9 with covariance 3 give 3 / √36 = 0.5. The diagonal is set outright so
      // that rounding cannot move it off 1.
      out.correlation[r][c] = r == c ? 1.0 : covariance / std::sqrt(product);
    }
  }
  return out;
}

}  // namespace latfit::analysis
