// The refined tensor of a solved problem, as the s.u. propagation takes it: the run's floats
// promoted, and the covariance s**2 Inv before the report's widening for the wavelength (the
// propagation adds that term itself).
#pragma once

#include "analysis/cell_uncertainty.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::analysis {

// For a solution that got as far as the correction statistics; its crystal system is valid.
RefinedTensor refined_tensor(const Problem& problem, const Solution& solution);

}  // namespace latfit::analysis
