/*
 * Refines the sample's free tensor elements together with the requested instrument terms against
 * line positions in the measured variable. The function prepare gathers lines, weights and
 * starting values into a setup that least_squares only reads. It takes its start from a linear fit
 * in Q and improves it step by step through evaluate, normal_matrix and gradient. Parameter
 * vectors and Jacobian columns hold the tensor elements first, then the terms in the order of
 * setup.terms. Lines of a standard have a fixed Q and so bear on the instrument alone.
 */
#include "measured/least_squares.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace latfit::measured {

namespace {

// Refused steps count towards this limit too.
constexpr int kIterationLimit = 100;
constexpr double kStepTolerance = 1e-9;   // of each parameter's s.u.
constexpr double kChi2Tolerance = 1e-12;  // relative
constexpr double kDampingStart = 1e-3;    // Marquardt's λ, relative to the diagonal
constexpr double kDampingLimit = 1e12;

bool excluded(const Request& request, std::size_t line) {
  return std::find(request.excluded_lines.begin(), request.excluded_lines.end(), line) !=
         request.excluded_lines.end();
}

// The mixed products are doubled because each off-diagonal element occurs twice in the quadratic
// form: 1 2 3 gives 1, 4, 9, 4, 6, 12.
std::array<double, 6> full_row(const std::array<double, 3>& hkl) {
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  return {h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l};
}

// Forms JᵀWr with r observed minus calculated and J the slope of the calculated value, so the
// solved step is added to the parameters.
std::vector<double> gradient(const LeastSquaresSetup& setup, const Evaluation& e) {
  const std::size_t p = setup.parameter_count();
  std::vector<double> b(p, 0.0);
  for (std::size_t i = 0; i < setup.lines.size(); ++i)
    for (std::size_t j = 0; j < p; ++j)
      b[j] += e.jacobian(i, j) * setup.lines[i].weight * e.residual[i];
  return b;
}

// The Q fit of the sample's lines with the instrument at its start: the tensor's start.
std::optional<std::vector<double>> linear_start(const LeastSquaresSetup& setup) {
  const std::size_t nt = setup.free.elements.size();
  DenseMatrix n(nt, nt);
  std::vector<double> b(nt, 0.0);
  for (const PreparedLine& line : setup.lines) {
    // A standard's line says nothing about the sample's cell.
    if (line.standard) continue;
    const double q = starting_q(setup.axis, line.observed, line.wavelength, setup.start);
    // A position that yields no positive Q at the starting instrument is left out of the start
    // only; the refinement still uses the line.
    if (!(q > 0.0) || !std::isfinite(q)) continue;
    const LineValue v = line_value(setup.axis, q, line.wavelength, 1.0, setup.start);
    // σ carried to Q through the model's slope.
    const double sigma_q = line.sigma / std::fabs(v.d_calculated_d_q);
    const double w = 1.0 / (sigma_q * sigma_q);
    // A single infinite or NaN weight would spoil the whole matrix.
    if (!std::isfinite(w)) continue;
    for (std::size_t r = 0; r < nt; ++r) {
      for (std::size_t c = 0; c < nt; ++c) n(r, c) += w * line.row[r] * line.row[c];
      b[r] += w * line.row[r] * q;
    }
  }
  // Q is linear in the tensor elements, so one solve is enough. The result is empty when the lines
  // do not determine them.
  return solve_spd(n, b);
}

}  // namespace

LeastSquaresSetup prepare(const PeakProblem& problem, const Request& request) {
  LeastSquaresSetup s;
  s.axis = problem.axis;
  s.free = analysis::free_parameters(problem.system);
  // Walking the enumerators gives the terms a fixed order, and each at most one column, however
  // the request lists them.
  for (std::size_t t = 0; t < kTermCount; ++t)
    if (request.refines(static_cast<Term>(t))) s.terms.push_back(static_cast<Term>(t));
  auto& v = s.start.value;
  v[static_cast<std::size_t>(Term::zero)] = problem.zero;
  v[static_cast<std::size_t>(Term::tzero)] = problem.tzero.value_or(0.0);
  v[static_cast<std::size_t>(Term::difa)] = problem.difa.value_or(0.0);
  v[static_cast<std::size_t>(Term::difc)] = problem.difc.value_or(0.0);
  v[static_cast<std::size_t>(Term::detector_angle)] = problem.detector_angle.value_or(0.0);
  v[static_cast<std::size_t>(Term::wavelength)] = problem.wavelength.value_or(0.0);
  s.start.radius = problem.radius.value_or(0.0);
  s.default_wavelength = problem.wavelength.value_or(0.0);
  if (request.standard) s.standard = standard_tensor(*request.standard);

  // One σ anywhere, on the problem or on a peak, makes the weights count as absolute.
  bool any_sigma = problem.sigma.has_value();
  for (const Peak& p : problem.peaks) any_sigma = any_sigma || p.sigma.has_value();
  s.weights_from_sigma = any_sigma;
  for (std::size_t i = 0; i < problem.peaks.size(); ++i) {
    const Peak& p = problem.peaks[i];
    // By now the setup's free elements, default wavelength and standard are filled in, as
    // prepare_line reads them.
    if (p.use && !excluded(request, p.line)) s.lines.push_back(prepare_line(s, problem, i));
  }
  return s;
}

// Keeps index as the position in problem.peaks, since dropped peaks shift the places within
// setup.lines.
PreparedLine prepare_line(const LeastSquaresSetup& setup, const PeakProblem& problem,
                          std::size_t index) {
  const Peak& p = problem.peaks[index];
  PreparedLine line;
  line.index = index;
  const std::vector<double> folded = analysis::folded_row(setup.free, p.hkl);
  std::copy(folded.begin(), folded.end(), line.row.begin());
  line.observed = p.observed;
  // The peak's own σ comes first, then the problem's, then 1. A σ of 0.02 gives a weight of 2500.
  line.sigma = p.sigma ? *p.sigma : problem.sigma.value_or(1.0);
  line.weight = 1.0 / (line.sigma * line.sigma);
  line.wavelength = p.wavelength ? *p.wavelength : setup.default_wavelength;
  line.full_row = full_row(p.hkl);
  line.standard = p.phase == Phase::standard;
  // The standard's cell is not refined, so its Q is summed once here and reused by line_q.
  if (line.standard && setup.standard)
    for (std::size_t e = 0; e < 6; ++e)
      line.standard_q += line.full_row[e] * setup.standard->tensor[e];
  return line;
}

// Terms that are not refined keep their starting values.
Instrument instrument_at(const LeastSquaresSetup& setup, const std::vector<double>& x) {
  Instrument in = setup.start;
  const std::size_t nt = setup.free.elements.size();
  for (std::size_t j = 0; j < setup.terms.size(); ++j)
    in.value[static_cast<std::size_t>(setup.terms[j])] = x[nt + j];
  return in;
}

double line_q(const LeastSquaresSetup& setup, const PreparedLine& line,
              const std::vector<double>& x) {
  if (line.standard) return line.standard_q;
  double q = 0.0;
  for (std::size_t j = 0; j < setup.free.elements.size(); ++j) q += line.row[j] * x[j];
  return q;
}

// Scales a line's wavelength with the refined default one: with a default of 1.5 and a line at
// 0.75 the ratio is 0.5, and a default refined to 1.502 moves the line to 0.751.
LineWavelength line_wavelength(const LeastSquaresSetup& setup, const PreparedLine& line,
                               const Instrument& instrument) {
  if (!(setup.default_wavelength > 0.0)) return {line.wavelength, 1.0};
  const double ratio = line.wavelength / setup.default_wavelength;
  const double now = instrument.value[static_cast<std::size_t>(Term::wavelength)];
  // While the default is unchanged the line's wavelength is returned as given, without the
  // rounding of a division and a multiplication.
  if (now == setup.default_wavelength) return {line.wavelength, ratio};
  return {ratio * now, ratio};
}

Evaluation evaluate(const LeastSquaresSetup& setup, const std::vector<double>& x) {
  const std::size_t n = setup.lines.size(), nt = setup.free.elements.size();
  Evaluation e;
  e.residual.resize(n);
  e.jacobian = DenseMatrix(n, setup.parameter_count());
  const Instrument in = instrument_at(setup, x);
  for (std::size_t i = 0; i < n; ++i) {
    const PreparedLine& line = setup.lines[i];
    const LineWavelength lw = line_wavelength(setup, line, in);
    const LineValue v = line_value(setup.axis, line_q(setup, line, x), lw.wavelength, lw.ratio, in);
    e.residual[i] = line.observed - v.calculated;
    // For a standard's line the tensor columns keep the zeros the matrix was filled with.
    if (!line.standard)
      for (std::size_t j = 0; j < nt; ++j) e.jacobian(i, j) = v.d_calculated_d_q * line.row[j];
    for (std::size_t j = 0; j < setup.terms.size(); ++j)
      e.jacobian(i, nt + j) = v.d_calculated_d_term[static_cast<std::size_t>(setup.terms[j])];
    e.chi2 += line.weight * e.residual[i] * e.residual[i];
  }
  // The Jacobian is searched only when χ² is finite. The caller must check this flag before using
  // the evaluation in a step.
  e.finite = std::isfinite(e.chi2);
  for (std::size_t i = 0; e.finite && i < n; ++i)
    for (std::size_t j = 0; j < setup.parameter_count(); ++j)
      e.finite = e.finite && std::isfinite(e.jacobian(i, j));
  return e;
}

DenseMatrix normal_matrix(const LeastSquaresSetup& setup, const Evaluation& e) {
  const std::size_t p = setup.parameter_count();
  DenseMatrix n(p, p);
  for (std::size_t i = 0; i < setup.lines.size(); ++i) {
    const double w = setup.lines[i].weight;
    const double* __restrict j = e.jacobian.row(i);
    for (std::size_t r = 0; r < p; ++r) {
      const double wr = w * j[r];
      // Skips the zero tensor columns of a standard's lines, among others.
      if (wr == 0.0) continue;
      double* __restrict out = n.row(r);
      // Only the upper triangle is summed; the loops below mirror it.
      for (std::size_t c = r; c < p; ++c) out[c] += wr * j[c];
    }
  }
  for (std::size_t r = 0; r < p; ++r)
    for (std::size_t c = 0; c < r; ++c) n(r, c) = n(c, r);
  return n;
}

// Each pass solves for a step from the current point, evaluates the trial and then accepts it,
// refuses it with more damping, or stops. The pair fit.x and current must change together, because
// the next matrix and gradient come from current.
LeastSquaresFit least_squares(const LeastSquaresSetup& setup) {
  LeastSquaresFit fit;
  const std::size_t p = setup.parameter_count();
  const auto tensor = linear_start(setup);
  if (!tensor) {
    fit.stop = StopReason::singular;
    return fit;
  }
  fit.x = *tensor;
  // The terms are appended after the tensor elements, the order instrument_at relies on.
  for (const Term t : setup.terms) fit.x.push_back(setup.start.value[static_cast<std::size_t>(t)]);
  Evaluation current = evaluate(setup, fit.x);
  if (!current.finite) {
    fit.stop = StopReason::not_finite;
    fit.at_solution = std::move(current);
    return fit;
  }
  // Signed arithmetic, as there may be fewer lines than parameters.
  const int nu = static_cast<int>(setup.lines.size()) - static_cast<int>(p);
  // Gauss–Newton while it lowers χ²; Marquardt's damping only once a step fails.
  double damping = 0.0;
  fit.stop = StopReason::iteration_limit;
  while (fit.iterations < kIterationLimit) {
    const DenseMatrix n = normal_matrix(setup, current);
    const std::vector<double> b = gradient(setup, current);
    DenseMatrix damped = n;
    // Damping multiplies the diagonal, so its effect does not depend on a parameter's unit. The
    // undamped n is kept for the s.u.s below.
    for (std::size_t j = 0; j < p; ++j) damped(j, j) *= 1.0 + damping;
    const auto step = solve_spd(damped, b);
    ++fit.iterations;
    if (!step) {
      fit.stop = StopReason::singular;
      break;
    }
    std::vector<double> trial = fit.x;
    for (std::size_t j = 0; j < p; ++j) trial[j] += (*step)[j];
    Evaluation next = evaluate(setup, trial);
    const double change = current.chi2 - next.chi2;
    if (next.finite && std::fabs(change) <= kChi2Tolerance * current.chi2) {
      // χ² is steady: done if every step is also below its s.u. (from the σs, or from the
      // scatter when the lines weigh alike).
      const auto inverse = inverse_spd(n);
      if (!inverse) {
        fit.stop = StopReason::singular;
        break;
      }
      // With equal weights the variance comes from the scatter: χ² = 0.0008 with nu = 8 gives a
      // factor of 0.0001, scaling each s.u. by 0.01.
      const double su_factor = setup.weights_from_sigma || nu <= 0 ? 1.0 : current.chi2 / nu;
      bool small = true;
      for (std::size_t j = 0; j < p; ++j)
        small = small &&
                std::fabs((*step)[j]) <= kStepTolerance * std::sqrt((*inverse)(j, j) * su_factor);
      if (small) {
        // A trial that is no worse is taken. Otherwise the point stays, and the inverse just
        // computed from n still belongs to it.
        if (change >= 0.0) {
          fit.x = std::move(trial);
          current = std::move(next);
        } else {
          fit.inverse = inverse;  // of JᵀWJ where the fit stays
        }
        fit.stop = StopReason::converged;
        break;
      }
    }
    // Also reached when χ² is steady but some step is still too large, so the search goes on.
    if (next.finite && change >= 0.0) {
      fit.x = std::move(trial);
      current = std::move(next);
      // Damping fades by tens, from 0.01 to 0.001, and then drops to zero for plain Gauss–Newton
      // steps.
      damping = damping > kDampingStart ? damping / 10.0 : 0.0;
      continue;
    }
    // The refused trial is dropped; the next pass solves the same equations with heavier damping
    // and so a shorter step.
    damping = damping == 0.0 ? kDampingStart : damping * 10.0;
    if (damping > kDampingLimit) {
      fit.stop = StopReason::precision_limit;
      break;
    }
  }
  // Recomputed unless the inverse was kept above, because an accepted step has moved the point
  // since the last one. This also serves the exits without convergence.
  if (!fit.inverse) fit.inverse = inverse_spd(normal_matrix(setup, current));
  if (!fit.inverse) fit.stop = StopReason::singular;
  // Moved out last, since the normal matrix above still reads current.
  fit.at_solution = std::move(current);
  return fit;
}

}  // namespace latfit::measured
