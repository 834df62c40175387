/*
 * Promotes the single-precision results of a run to double and passes them to the uncertainty,
 * diagnostics and figure-of-merit routines. observations rebuilds Q, weight and correction column
 * for each reflection, and diagnose fits them again. figures_of_merit takes the fitted Q from
 * those diagnostics and pairs it with the observations by index, so the diagnostics must come from
 * the same problem and solution.
 */
#include "analysis/solution_analysis.hpp"

#include <cmath>  // for sin

namespace latfit::analysis {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kVarianceFloor = 1e-4;  // the refinement's fallback: an e.s.d. of 1 % of Q

double promoted(float x) {
  return static_cast<double>(x);
}

std::array<double, 6> promoted(const std::array<float, 6>& x) {
  std::array<double, 6> out{};
  for (std::size_t i = 0; i < 6; ++i) out[i] = promoted(x[i]);
  return out;
}

// The sign of ICORR selects the correction: negative for the Q term, positive for the zero shift,
// 0 for none.
Correction correction_of(const lattice::Settings& settings) {
  if (settings.ICORR < 0) return Correction::q_correction;
  if (settings.ICORR > 0) return Correction::zero_shift;
  return Correction::none;
}

}  // namespace

RefinedTensor refined_tensor(const lattice::Problem& problem, const lattice::Solution& solution) {
  RefinedTensor t;
  // The cast checks nothing, so ISYM must already be a valid system number.
  t.system = static_cast<CrystalSystem>(problem.settings.ISYM);
  t.reciprocal_tensor = promoted(solution.refinement.reciprocal_tensor);
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j)
      t.covariance[i][j] = promoted(solution.correction.covariance(i, j));
  t.degrees_of_freedom = solution.table.fit.degrees_of_freedom;
  t.wavelength = promoted(problem.settings.wavelength);
  t.wavelength_sigma = promoted(problem.settings.wavelength_sigma);
  t.cards_carry_wavelengths = problem.has_own_wavelengths();
  return t;
}

CellUncertainty cell_uncertainty(const lattice::Problem& problem,
                                 const lattice::Solution& solution) {
  return propagate_cell_uncertainty(refined_tensor(problem, solution));
}

// Returns one entry per reflection in reflection order, or none at all if the run stopped before
// the table; rows[i] is read only after that check.
std::vector<Observation> observations(const lattice::Problem& problem,
                                      const lattice::Solution& solution) {
  std::vector<Observation> out;
  if (!lattice::reached_table(solution.stop)) return out;
  const auto reflections = problem.reflections();
  const auto rows = solution.table.rows();
  const double zero = promoted(solution.refinement.zero_shift);
  const Correction correction = correction_of(problem.settings);
  out.reserve(reflections.size());
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    const lattice::Reflection& r = reflections[i];
    Observation o;
    o.hkl = {promoted(r.hkl[0]), promoted(r.hkl[1]), promoted(r.hkl[2])};
    o.q_calc = promoted(rows[i].q_calc);
    // Q, its weight and the correction's column at the final zero, as the refinement forms
    // them, but in double: the float Q_obs alone is rounded to some 1e-3 of a residual.
    const double qfac = promoted(r.q_factor);
    // The zero is taken off the observed angle before anything is derived from it, so Q, weight
    // and correction column all refer to the same corrected angle.
    const double t = promoted(r.two_theta_obs) - zero;
    // Dividing by 360 halves 2θ and converts it to radians. At 2θ = 60 the sine is 0.5 and Q is a
    // quarter of qfac.
    const double half = std::sin(t * kPi / 360.0);
    const double s = std::sin(t * kPi / 180.0);
    o.q_obs = qfac * half * half;
    // The e.s.d. of the angle carried over to Q: dQ/d(2θ) is qfac · sin 2θ / 2 per radian, and π /
    // 180 makes it per degree.
    const double e = s * qfac * kPi / 360.0 * promoted(r.sigma_two_theta);
    // A zero e.s.d. would give an infinite weight, so 1 % of Q stands in. For Q = 0.2 the variance
    // is 0.04 · 1e-4 = 4e-6 and the weight 250000.
    const double v = e * e > 0 ? e * e : o.q_obs * kVarianceFloor * o.q_obs;
    o.weight = 1.0 / v;
    if (correction == Correction::q_correction) o.correction_column = qfac * s * s;
    // This is dQ/dθ with θ in radians, so the coefficient fitted to this column is not in degrees
    // of 2θ.
    if (correction == Correction::zero_shift) o.correction_column = qfac * s;
    out.push_back(o);
  }
  return out;
}

Diagnostics diagnose(const lattice::Problem& problem, const lattice::Solution& solution,
                     const DiagnosticsLimits& limits) {
  FitState state;
  state.isym = problem.settings.ISYM;
  state.correction = correction_of(problem.settings);
  state.reciprocal_tensor = promoted(solution.refinement.reciprocal_tensor);
  return analysis::diagnose(state, observations(problem, solution), limits);
}

FiguresOfMerit figures_of_merit(const lattice::Problem& problem, const lattice::Solution& solution,
                                const Diagnostics& diagnostics, Centring centring) {
  // Without a successful fit there is no q_fit to rely on, so both figures stay absent.
  if (diagnostics.status != DiagnosticsStatus::ok) return {};
  const std::vector<Observation> obs = observations(problem, solution);
  const auto reflections = problem.reflections();
  const double zero = promoted(solution.refinement.zero_shift);
  std::vector<IndexedLine> lines;
  for (std::size_t i = 0; i < obs.size(); ++i) {
    const double qfac = promoted(reflections[i].q_factor);
    const double q_fit = diagnostics.q_fit[i];
    // Inverts Q = qfac · sin²θ: a ratio of 0.25 gives 2θ = 60. A ratio below 0 or above 1 gives
    // NaN, which removes the Smith-Snyder figure but not the de Wolff one.
    const double two_theta_calc = 360.0 / kPi * std::asin(std::sqrt(q_fit / qfac));
    const double two_theta_true = promoted(reflections[i].two_theta_obs) - zero;
    lines.push_back({obs[i].q_obs, q_fit, two_theta_true - two_theta_calc, qfac});
  }
  return analysis::figures_of_merit(lines, diagnostics.reciprocal_tensor, problem.settings.ISYM,
                                    centring);
}

}  // namespace latfit::analysis
