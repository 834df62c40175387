/*
 * Fills an Analysis step by step, as far as the run's stop and the request allow. A fresh analysis
 * is just an empty one extended, so both entry points follow the same rules.
 */
#include "analysis/analyse.hpp"

#include "analysis/solution_analysis.hpp"

namespace latfit::analysis {

Analysis analyse(const lattice::Problem& problem, const lattice::Solution& solution,
                 const AnalysisRequest& request) {
  Analysis a;
  extend_analysis(a, problem, solution, request);
  return a;
}

void extend_analysis(Analysis& a, const lattice::Problem& problem,
                     const lattice::Solution& solution, const AnalysisRequest& request) {
  a.centring_misfit = !centring_fits(request.centring, problem.settings.ISYM);
  // Without an observation table only the centring flag is set.
  if (!lattice::reached_table(solution.stop)) return;
  if (!a.cell && solution.stop == lattice::Stop::none) a.cell = cell_uncertainty(problem, solution);
  if (request.diagnostics && !a.diagnostics) {
    a.diagnostics = diagnose(problem, solution, request.limits);
    // Comes after the diagnostics because it reads them.
    if (!a.centring_misfit)
      a.figures_of_merit = figures_of_merit(problem, solution, *a.diagnostics, request.centring);
  }
  if (request.correlations && !a.correlations)
    a.correlations = parameter_correlations(problem, solution);
}

}  // namespace latfit::analysis
