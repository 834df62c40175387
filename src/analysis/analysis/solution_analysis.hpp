// The analysis of a solved problem: the run's float values handed, promoted to double, to
// the s.u. propagation, the regression diagnostics and the figures of merit.
#pragma once

#include "analysis/calculated_lines.hpp"
#include "analysis/cell_uncertainty.hpp"
#include "analysis/diagnostics.hpp"
#include "analysis/figures_of_merit.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::analysis {

// For a problem whose refinement finished (any stop after the refinement included).
RefinedTensor refined_tensor(const lattice::Problem& problem, const lattice::Solution& solution);
CellUncertainty cell_uncertainty(const lattice::Problem& problem,
                                 const lattice::Solution& solution);

// For a solution that reached the observation table.
std::vector<Observation> observations(const lattice::Problem& problem,
                                      const lattice::Solution& solution);
Diagnostics diagnose(const lattice::Problem& problem, const lattice::Solution& solution,
                     const DiagnosticsLimits& limits = {});
// From the double-precision least squares of `diagnostics` (made by diagnose above): the
// run's single-precision Q_calc is too coarse for the mean |Q_obs - Q_calc|.
FiguresOfMerit figures_of_merit(const lattice::Problem& problem, const lattice::Solution& solution,
                                const Diagnostics& diagnostics, Centring centring = Centring::P);

}  // namespace latfit::analysis
