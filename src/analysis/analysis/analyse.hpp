// Everything the outputs show of a run beyond its Solution, computed once, by one function,
// and handed to every writer: no writer calls into the analysis itself.
#pragma once

#include <optional>

#include "analysis/calculated_lines.hpp"
#include "analysis/cell_uncertainty.hpp"
#include "analysis/diagnostics.hpp"
#include "analysis/figures_of_merit.hpp"
#include "analysis/parameter_correlations.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::analysis {

// What the outputs asked for show; the rest is not computed (a hat matrix a problem, and M20
// sorting every calculated line, cost more than the refinement).
struct AnalysisRequest {
  // The regression diagnostics and the figures of merit.
  bool diagnostics = true;
  // The correlations of the refined parameters.
  bool correlations = true;
  DiagnosticsLimits limits;
  Centring centring = Centring::P;
};

// As far as the run got. The outputs that report a finished run (the summary line, the TSV,
// the CIF, the JSON, a series' table) show it only for a run that succeeded; the page shows
// what a stopped run had reached.
struct Analysis {
  // Of a run that reached its direct cell (a normal end, whether or not the cell is valid).
  std::optional<CellUncertainty> cell;
  // Of a run that reached its observation table, when asked for.
  std::optional<Diagnostics> diagnostics;
  // With the requested centring, when it fits the crystal system.
  std::optional<FiguresOfMerit> figures_of_merit;
  // The requested centring does not fit the crystal system, so there are no figures of merit.
  bool centring_misfit = false;
  std::optional<ParameterCorrelations> correlations;
};

Analysis analyse(const lattice::Problem& problem, const lattice::Solution& solution,
                 const AnalysisRequest& request = {});

// Adds to `analysis` (of the same run) what `request` asks for and it lacks: a Python Result
// makes its figures on first access.
void extend_analysis(Analysis& analysis, const lattice::Problem& problem,
                     const lattice::Solution& solution, const AnalysisRequest& request);

}  // namespace latfit::analysis
