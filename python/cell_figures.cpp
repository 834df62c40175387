/*
 * Gathers from a problem and its solution what the double-precision cell analysis takes as input.
 * Floats are widened to double and nothing is recomputed, so the results start from exactly the
 * run's values.
 */
#include "cell_figures.hpp"

#include <algorithm>  // for any_of

namespace latfit::python {

analysis::RefinedTensor refined_tensor(const Problem& problem, const Solution& solution) {
  analysis::RefinedTensor refined;
  refined.system = static_cast<analysis::CrystalSystem>(problem.settings.ISYM);
  for (std::size_t i = 0; i < 6; ++i) {
    refined.reciprocal_tensor[i] = static_cast<double>(solution.refinement.reciprocal_tensor[i]);
    // Stops at six, so the correction's own row and column of the covariance are left out.
    for (std::size_t j = 0; j < 6; ++j)
      refined.covariance[i][j] = static_cast<double>(solution.correction.covariance(i, j));
  }
  refined.degrees_of_freedom = solution.table.fit.degrees_of_freedom;
  refined.wavelength = static_cast<double>(problem.settings.wavelength);
  refined.wavelength_sigma = static_cast<double>(problem.settings.wavelength_sigma);
  const float control_q_factor = problem.q_factor();
  // The comparison is exact: a single reflection whose factor differs at all sets the flag, and a
  // problem with no reflections leaves it false.
  refined.cards_carry_wavelengths =
      std::any_of(problem.reflections().begin(), problem.reflections().end(),
                  [&](const Reflection& r) { return r.q_factor != control_q_factor; });
  return refined;
}

}  // namespace latfit::python
