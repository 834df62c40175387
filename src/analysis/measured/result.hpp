// What the measured-variable refinement gives back: everything the outputs report.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "analysis/cell_uncertainty.hpp"
#include "measured/axis.hpp"
#include "measured/dense_matrix.hpp"
#include "measured/instrument_term.hpp"
#include "measured/peak_problem.hpp"
#include "measured/request.hpp"

namespace latfit::measured {

enum class StopReason {
  converged,        // every step below 1e-9 of its s.u. and χ² steady to 1e-12 relative
  precision_limit,  // no step lowers χ² any more: the minimum to the precision of double
  iteration_limit,  // 100 iterations without either
  singular,         // JᵀWJ is singular: the parameters are not determined by these lines
  not_finite,       // the model has no value for a line (sin θ > 1) at the start
  usage_error,      // the request cannot run on the problem (see `usage_error`)
};
std::string_view stop_reason_text(StopReason reason);  // "converged", ...

// A free parameter: a free tensor element ("g11") or an instrument term ("displacement").
struct FreeParameter {
  std::string name;
  std::optional<Term> term;  // empty for a tensor element
  int element = -1;          // 0..5 for a tensor element
  double value = 0.0;
  double su = 0.0;         // with the standard's share, if any
  double su_of_fit = 0.0;  // from the fit alone
};

struct InstrumentValue {
  Term term = Term::zero;
  double value = 0.0;  // refined, or the fixed value the model used
  std::optional<double> su;
  bool refined = false;
  std::string_view unit;
};

// Every line of the problem, in its order; those out of the fit have `in_fit` false.
struct ReflectionFit {
  std::size_t line = 0;
  std::array<double, 3> hkl{};
  Phase phase = Phase::sample;
  bool in_fit = true;
  bool excluded = false;  // left out by the request's excluded lines (else by its use flag)
  double observed = 0.0;  // on the axis (2θ in degrees on the two_theta axis)
  double calculated = 0.0;
  double residual = 0.0;    // observed − calculated
  double sigma = 0.0;       // the σ used (1 when the lines weigh alike)
  double weight = 0.0;      // 1/σ² in the axis unit
  double wavelength = 0.0;  // Å, at the refined wavelength (two_theta axis; else 0)
  double d_calculated = 0.0;
  std::string label;
};

enum class WarningKind {
  confounded,
  residual_trend,
  temperature,
  weights_alike,
  su_unavailable,
  not_converged
};
struct Warning {
  WarningKind kind;
  std::string text;
};

// Durbin–Watson on the normalised residuals √w·r sorted by the observed value. Under no
// trend, d = eᵀAe/eᵀe with e = M ε (M the fit's residual projector on the whitened Jacobian);
// its exact mean and variance (Durbin & Watson 1950, 1971) are
//   E d = P/ν,  Var d = 2 (Q − P·E d) / (ν (ν + 2)),  P = tr MA, Q = tr (MA)²,
// and p = Φ((d − E d)/√Var d) is the normal approximation of the lower tail (a trend
// correlates neighbours positively and makes d small). Significant when p < 0.01.
struct TrendTest {
  double statistic = 0.0;
  double mean = 0.0;
  double variance = 0.0;
  double p_value = 1.0;
  bool significant = false;
};

// One term's F test against the fit reported: the model with the term (ν_with) against the
// model without it, F = (χ²_without − χ²_with) / (χ²_with / ν_with), one degree of freedom.
struct TermComparison {
  Term term = Term::zero;
  bool in_reported_fit = false;  // true: refined here and refitted without; false: added
  bool refit_succeeded = false;
  double chi2_with = 0.0;
  double chi2_without = 0.0;
  int degrees_of_freedom_with = 0;
  double f = 0.0;
  double p_value = 1.0;
};

// The share of the standard's certified uncertainty in the cell's s.u.s: √(su² − su_fit²).
struct StandardContribution {
  std::array<double, analysis::cell_parameter_count> direct{};
  std::array<double, analysis::cell_parameter_count> reciprocal{};
};

struct Result {
  std::optional<std::string> usage_error;
  Axis axis = Axis::two_theta;
  StopReason stop = StopReason::converged;
  int iterations = 0;
  double chi2 = 0.0;  // Σ w r² of the lines in the fit
  int observations = 0;
  int degrees_of_freedom = 0;
  bool weights_from_sigma = true;   // false: no σ at all, the lines weigh alike
  SuScale su_scale = SuScale::fit;  // the rule applied (fit when the lines weigh alike)
  double su_factor = 1.0;           // what (JᵀWJ)⁻¹ was multiplied by
  std::vector<FreeParameter> parameters;
  DenseMatrix covariance;  // of `parameters`, with the standard's share
  DenseMatrix correlation;
  std::array<double, 6> reciprocal_tensor{};
  analysis::Matrix6 tensor_covariance{};
  analysis::CellUncertainty cells;  // direct and reciprocal, with volumes and 7×7 covariances
  std::array<InstrumentValue, kTermCount> instrument{};
  // The transparency as μ = 1/(2τR) (mm⁻¹) when a radius is known and τ is refined.
  std::optional<double> absorption_coefficient, absorption_coefficient_su;
  std::vector<ReflectionFit> reflections;
  std::optional<StandardContribution> standard_contribution;
  std::vector<Warning> warnings;
  std::optional<TrendTest> trend;
  std::vector<TermComparison> comparisons;
};

}  // namespace latfit::measured
