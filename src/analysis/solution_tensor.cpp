/*
 * Copies a solved run's tensor, covariance, degrees of freedom and wavelength into the record the
 * s.u. propagation reads, casting the floats without rescaling them.
 */
#include "analysis/solution_tensor.hpp"

namespace latfit::analysis {

RefinedTensor refined_tensor(const Problem& problem, const Solution& solution) {
  RefinedTensor refined;
  refined.system = static_cast<CrystalSystem>(problem.settings.ISYM);
  for (std::size_t i = 0; i < 6; ++i) {
    refined.reciprocal_tensor[i] = static_cast<double>(solution.refinement.reciprocal_tensor[i]);
    for (std::size_t j = 0; j < 6; ++j)
      refined.covariance[i][j] = static_cast<double>(solution.correction.covariance(i, j));
  }
  refined.degrees_of_freedom = solution.table.fit.degrees_of_freedom;
  refined.wavelength = static_cast<double>(problem.settings.wavelength);
  refined.wavelength_sigma = static_cast<double>(problem.settings.wavelength_sigma);
  const float control_q_factor = problem.q_factor();
  // The comparison is exact, so one reflection whose factor differs by a single rounding step sets
  // the flag; an empty list leaves it as it was.
  for (const Reflection& r : problem.reflections())
    if (r.q_factor != control_q_factor) refined.cards_carry_wavelengths = true;
  return refined;
}

}  // namespace latfit::analysis
