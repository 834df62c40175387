// The refinement of a peak problem in the measured variable, in double.
//
// It minimises Σ w (y_obs − y_calc)² over the free reciprocal-tensor elements and the refined
// instrument terms (models in instrument_term.hpp), w = 1/σ² with σ per line, else the
// problem's default, else 1 for every line (the s.u.s then come from the scatter). It starts
// from the linear fit in Q of the sample's lines and runs Gauss–Newton with Levenberg–
// Marquardt damping to the stop rule of StopReason, at most 100 iterations.
//
// The s.u.s are √diag of (JᵀWJ)⁻¹ times the factor of the su-scale rule; an internal
// standard's certified uncertainty adds S Σ Sᵀ (S = −(JᵀWJ)⁻¹JᵀW ∂y/∂(standard's cell), the
// sensitivity of the parameters). The cells follow through the exact Jacobian
// (analysis/cell_uncertainty.hpp).
//
// Decision help, as values: warnings for |ρ| > 0.95 between free parameters of which one at
// least is an instrument term, a Durbin–Watson test of the residuals against the observed
// value, a temperature away from the standard's certificate by more than 1 K; with
// `compare`, an F test for each refined term (refitted without it) and for each term the
// geometry allows but the request left out (refitted with it).
#pragma once

#include "measured/peak_problem.hpp"
#include "measured/request.hpp"
#include "measured/result.hpp"

namespace latfit::measured {

Result refine(const PeakProblem& problem, const Request& request);

}  // namespace latfit::measured
