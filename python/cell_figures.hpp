// The cell with its s.u.s in double, from a solved problem's float values.
#pragma once

#include "analysis/cell_uncertainty.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::python {

// For a solution whose refinement ended (stop none or a singular reciprocal tensor): the
// refined tensor, the 6 x 6 block of s² Inv before the wavelength's widening, and the
// wavelength, all promoted exactly from the run's floats.
analysis::RefinedTensor refined_tensor(const Problem& problem, const Solution& solution);

}  // namespace latfit::python
