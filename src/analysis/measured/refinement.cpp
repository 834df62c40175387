/*
 * Runs a whole refinement and turns the bare least-squares solution into a report. refine
 * validates the request, prepares and solves it, then builds the covariance in two layers: the
 * fit's own, scaled by the chosen rule, and the share that comes from the standard's certified
 * cell. Cells, correlations and parameter uncertainties are derived from the sum. After that come
 * the calculated lines, the warnings that help judge the model, and on request a refit for each
 * candidate term. The steps fill one Result in order, and later ones read what earlier ones stored
 * there.
 */
#include "measured/refinement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>  // for snprintf
#include <numeric>

#include "analysis/free_parameters.hpp"
#include "measured/least_squares.hpp"
#include "measured/trend_test.hpp"
#include "numeric/distributions.hpp"

namespace latfit::measured {

namespace {

// Compared with the absolute value of a correlation, so strong negative ones count too.
constexpr double kConfounding = 0.95;
constexpr double kTemperatureTolerance = 1.0;  // K
// Indexed by the free element numbers, in the same order as the columns of a full design row:
// squares first, then the cross terms.
constexpr const char* kElementNames[6] = {"g11", "g22", "g33", "g12", "g13", "g23"};

// Three significant figures, or `decimals` fixed ones (a correlation of 0.9996 is not "1").
std::string figure(double x, int decimals = -1) {
  char text[48];
  if (decimals < 0)
    std::snprintf(text, sizeof text, "%.3g", x);
  else
    std::snprintf(text, sizeof text, "%.*f", decimals, x);
  return text;
}

// Gives the factor for variances, so an s.u. grows by its square root. With chi2 = 12 and nu = 8
// it is 1.5 for both fit and at_least_one; with chi2 = 4 it is 0.5 for fit but 1 for at_least_one.
// Without degrees of freedom the ratio is NaN, which fit passes on, while std::max(1.0, NaN)
// returns its first argument, 1.
double su_factor(SuScale rule, double chi2, int nu) {
  const double ratio = nu > 0 ? chi2 / nu : std::nan("");
  switch (rule) {
    case SuScale::fit:
      return ratio;
    case SuScale::at_least_one:
      return std::max(1.0, ratio);
    case SuScale::none:
      break;
  }
  return 1.0;
}

// The 6×6 covariance of the tensor from that of the free elements, through the ties.
analysis::Matrix6 tensor_covariance(const analysis::FreeParameters& free, const DenseMatrix& c) {
  // Builds the derivative matrix D of the six elements and returns D·C·Dᵀ. If g22 is tied to g11
  // with factor 1 and g11 has variance 4, then g22 gets variance 4 and so does their covariance.
  const std::size_t nt = free.elements.size();
  std::array<std::vector<double>, 6> d;  // ∂g[element] / ∂x[free]
  for (auto& row : d) row.assign(nt, 0.0);
  for (std::size_t j = 0; j < nt; ++j) d[static_cast<std::size_t>(free.elements[j])][j] = 1.0;
  // A tie copies the governing row as it stands at that moment, so an element that governs another
  // must have its own row filled first. A negative governing index leaves the row at zero, giving
  // the element no variance.
  for (const analysis::Tie& tie : free.ties)
    for (std::size_t j = 0; j < nt; ++j)
      d[static_cast<std::size_t>(tie.dependent)][j] =
          tie.governing >= 0 ? tie.factor * d[static_cast<std::size_t>(tie.governing)][j] : 0.0;
  analysis::Matrix6 v{};
  for (std::size_t a = 0; a < 6; ++a)
    for (std::size_t b = 0; b < 6; ++b)
      for (std::size_t i = 0; i < nt; ++i)
        for (std::size_t j = 0; j < nt; ++j) v[a][b] += d[a][i] * c(i, j) * d[b][j];
  return v;
}

// Both the total and the fit-only covariance go through here, so the two sets of cell
// uncertainties differ only by the covariance passed in.
analysis::CellUncertainty cells_of(int system, const std::array<double, 6>& g,
                                   const analysis::Matrix6& covariance, int nu) {
  analysis::RefinedTensor refined;
  refined.system = static_cast<analysis::CrystalSystem>(system);
  refined.reciprocal_tensor = g;
  refined.covariance = covariance;
  refined.degrees_of_freedom = nu;
  refined.wavelength = 1.0;  // a wavelength's uncertainty is a parameter here, not a widening
  refined.wavelength_sigma = 0.0;
  return analysis::propagate_cell_uncertainty(refined);
}

// S Σ Sᵀ of the standard's certified uncertainty: S = −(JᵀWJ)⁻¹ JᵀW ∂y/∂θ for each free
// parameter θ of the standard's cell.
DenseMatrix standard_share(const LeastSquaresSetup& setup, const Standard& standard,
                           const LeastSquaresFit& fit) {
  // Needs fit.inverse and setup.standard to be present, as both are dereferenced here. The cell
  // parameters are taken as independent, so each adds its own term to the sum.
  const std::size_t p = setup.parameter_count();
  DenseMatrix share(p, p);
  const Instrument in = instrument_at(setup, fit.x);
  for (const analysis::CellParameter cp : analysis::free_cell_parameters(standard.system)) {
    const auto k = static_cast<std::size_t>(cp);
    // A parameter certified without uncertainty would add only zeros, and an index past the six
    // cell parameters has no derivative row.
    if (k >= 6 || standard.uncertainty[k] == 0.0) continue;
    const auto& dg = setup.standard->d_tensor_d_cell[k];
    std::vector<double> b(p, 0.0);
    for (std::size_t i = 0; i < setup.lines.size(); ++i) {
      const PreparedLine& line = setup.lines[i];
      // Moving the standard's cell changes the calculated value of its own lines only; the
      // sample's lines have ∂y/∂θ = 0.
      if (!line.standard) continue;
      double dq = 0.0;
      // Q is linear in the tensor, so its change is the design row times the tensor's derivative
      // by this cell parameter.
      for (std::size_t e = 0; e < 6; ++e) dq += line.full_row[e] * dg[e];
      const LineWavelength lw = line_wavelength(setup, line, in);
      const LineValue v = line_value(setup.axis, line.standard_q, lw.wavelength, lw.ratio, in);
      const double dy = v.d_calculated_d_q * dq;
      // Row i of the Jacobian belongs to setup.lines[i], so the loop must run over that list in
      // its stored order.
      for (std::size_t j = 0; j < p; ++j) b[j] += fit.at_solution.jacobian(i, j) * line.weight * dy;
    }
    std::vector<double> s(p, 0.0);
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t j = 0; j < p; ++j) s[a] -= (*fit.inverse)(a, j) * b[j];
    const double u2 = standard.uncertainty[k] * standard.uncertainty[k];
    // Adds an outer product, so correlations between parameters are kept: s = (2, −1) with u = 0.1
    // adds 0.04 and 0.01 on the diagonal and −0.02 off it.
    for (std::size_t a = 0; a < p; ++a)
      for (std::size_t c = 0; c < p; ++c) share(a, c) += s[a] * s[c] * u2;
  }
  return share;
}

// Parameter j below the number of free elements is a tensor element; above that, the offset into
// the terms starts again from 0.
std::string parameter_name(const LeastSquaresSetup& setup, std::size_t j) {
  const std::size_t nt = setup.free.elements.size();
  if (j < nt) return kElementNames[setup.free.elements[j]];
  return std::string(term_name(setup.terms[j - nt]));
}

// Terms the comparison may add: those of the axis, displacement and transparency only with a
// radius (a Bragg–Brentano geometry), the cell-scaling ones only with a standard's lines.
bool geometry_allows(const PeakProblem& problem, const Request& request, Term t) {
  if (term_axis(t) != problem.axis || t == Term::q_correction) return false;
  if (t == Term::displacement || t == Term::transparency) return problem.radius.has_value();
  if (scales_with_cell(t))
    return request.standard &&
           std::any_of(problem.peaks.begin(), problem.peaks.end(),
                       [](const Peak& p) { return p.phase == Phase::standard && p.use; });
  return true;
}

// The default state means failure, so chi2 and nu carry meaning only when succeeded is true.
struct Refit {
  bool succeeded = false;
  double chi2 = 0.0;
  int nu = 0;
};

Refit refit(const PeakProblem& problem, const Request& request) {
  // Adding or removing a term can make the request invalid; that counts as a failed refit and not
  // as an error of the whole run.
  if (validate(problem, request)) return {};
  const LeastSquaresSetup setup = prepare(problem, request);
  const LeastSquaresFit fit = least_squares(setup);
  const bool ok = fit.stop == StopReason::converged || fit.stop == StopReason::precision_limit;
  // Both counts are converted to int before subtracting, since an unsigned difference would wrap
  // when there are more parameters than lines.
  return {ok, fit.at_solution.chi2,
          static_cast<int>(setup.lines.size()) - static_cast<int>(setup.parameter_count())};
}

// Tests one term at a time against the reported fit: a refined term is taken out, another is put
// in. The reported chi2 and nu serve as one side of the pair, so only the other side is solved
// anew. Refits call the solver directly and not refine, so no comparison starts another.
std::vector<TermComparison> compare(const PeakProblem& problem, const Request& request, double chi2,
                                    int nu) {
  std::vector<TermComparison> out;
  Request plain = request;
  plain.compare = false;
  for (std::size_t index = 0; index < kTermCount; ++index) {
    const Term t = static_cast<Term>(index);
    TermComparison c;
    c.term = t;
    c.in_reported_fit = request.refines(t);
    Request other = plain;
    if (c.in_reported_fit) {
      other.refine.erase(std::remove(other.refine.begin(), other.refine.end(), t),
                         other.refine.end());
      const Refit without = refit(problem, other);
      c.refit_succeeded = without.succeeded;
      c.chi2_with = chi2;
      c.chi2_without = without.chi2;
      c.degrees_of_freedom_with = nu;
    } else {
      // A term that does not suit the measurement leaves no entry, whereas a failed refit is still
      // listed with refit_succeeded false.
      if (!geometry_allows(problem, request, t)) continue;
      other.refine.push_back(t);
      const Refit with = refit(problem, other);
      c.refit_succeeded = with.succeeded;
      c.chi2_with = with.chi2;
      c.chi2_without = chi2;
      c.degrees_of_freedom_with = with.nu;
    }
    if (c.refit_succeeded && c.degrees_of_freedom_with > 0) {
      // The F ratio for one extra parameter: chi2 of 30 without the term and 20 with it, at 10
      // degrees of freedom, gives (30 − 20) / (20 / 10) = 5.
      c.f = (c.chi2_without - c.chi2_with) / (c.chi2_with / c.degrees_of_freedom_with);
      c.p_value = numeric::f_upper_tail(c.f, 1.0, c.degrees_of_freedom_with);
    }
    out.push_back(c);
  }
  return out;
}

std::string axis_words(Axis axis) {
  switch (axis) {
    case Axis::two_theta:
      return "2theta";
    case Axis::energy:
      return "energy";
    case Axis::tof:
      return "time of flight";
    case Axis::d:
    case Axis::q:
      break;
  }
  return std::string(axis_name(axis));
}

// Reads r.correlation and fit.inverse, so it must run after the covariance has been built.
void decision_help(const LeastSquaresSetup& setup, const LeastSquaresFit& fit, Result& r) {
  const std::size_t nt = setup.free.elements.size(), p = setup.parameter_count();
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = i + 1; j < p; ++j) {
      // Since i < j and the elements come first, j below nt means that both are tensor elements.
      // Pairs of an element and a term, or of two terms, are tested.
      if (j < nt) continue;  // a pair of tensor elements is the cell's own business
      const double rho = r.correlation(i, j);
      if (std::fabs(rho) > kConfounding)
        r.warnings.push_back({WarningKind::confounded,
                              parameter_name(setup, i) + " and " + parameter_name(setup, j) +
                                  " are confounded: correlation " + figure(rho, 4)});
    }

  // Whitened residuals and Jacobian in the order of the observed value.
  const std::size_t n = setup.lines.size();
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The trend statistic compares neighbouring residuals, so the sequence decides the outcome. The
  // stable sort keeps lines with equal observed values in their setup order, which makes the
  // result repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return setup.lines[a].observed < setup.lines[b].observed;
  });
  std::vector<double> e(n);
  DenseMatrix x(n, p);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    // Scaling each row by √weight makes xᵀx equal to JᵀWJ, the matrix whose inverse is passed
    // along; the inverse scaled by su_factor would not match. A residual of 0.5 with weight 4
    // becomes 1.
    const double root = std::sqrt(setup.lines[i].weight);
    e[k] = root * fit.at_solution.residual[i];
    for (std::size_t j = 0; j < p; ++j) x(k, j) = root * fit.at_solution.jacobian(i, j);
  }
  r.trend = durbin_watson(e, x, *fit.inverse);
  if (r.trend && r.trend->significant)
    r.warnings.push_back(
        {WarningKind::residual_trend,
         "the residuals trend with " + axis_words(setup.axis) +
             ": a systematic term may be missing (Durbin-Watson d = " + figure(r.trend->statistic) +
             ", p = " + figure(r.trend->p_value) + ")"});
}

// Gives one entry per peak in the problem's order, used or not. Lines in the fit are reused as
// prepared.
void fill_reflections(const PeakProblem& problem, const Request& request,
                      const LeastSquaresSetup& setup, const std::vector<double>& x, Result& r) {
  const Instrument in = instrument_at(setup, x);
  // Maps a peak's index to its prepared line; the pointers point into setup.lines, which must not
  // change while they are in use.
  std::vector<const PreparedLine*> in_fit(problem.peaks.size(), nullptr);
  for (const PreparedLine& line : setup.lines) in_fit[line.index] = &line;
  for (std::size_t index = 0; index < problem.peaks.size(); ++index) {
    // The lines out of the fit are calculated all the same.
    const PreparedLine line = in_fit[index] ? *in_fit[index] : prepare_line(setup, problem, index);
    const Peak& peak = problem.peaks[index];
    ReflectionFit f;
    f.line = peak.line;
    f.hkl = peak.hkl;
    f.phase = peak.phase;
    f.in_fit = in_fit[index] != nullptr;
    // Records only an exclusion made by the request, matched by source line number; in_fit being
    // false does not by itself imply it.
    f.excluded = std::find(request.excluded_lines.begin(), request.excluded_lines.end(),
                           peak.line) != request.excluded_lines.end();
    const double q = line_q(setup, line, x);
    const LineWavelength lw = line_wavelength(setup, line, in);
    const LineValue v = line_value(setup.axis, q, lw.wavelength, lw.ratio, in);
    f.observed = line.observed;
    f.calculated = v.calculated;
    f.residual = line.observed - v.calculated;
    f.sigma = line.sigma;
    f.weight = line.weight;
    f.wavelength = setup.axis == Axis::two_theta ? lw.wavelength : 0.0;
    f.d_calculated = 1.0 / std::sqrt(q);
    f.label = peak.label;
    r.reflections.push_back(std::move(f));
  }
}

}  // namespace

// The views refer to string literals and stay valid. The limits quoted in them are plain text, so
// a change to the solver's limits has to be repeated here.
std::string_view stop_reason_text(StopReason reason) {
  switch (reason) {
    case StopReason::converged:
      return "converged: every step below 1e-9 of its s.u., chi2 steady to 1e-12";
    case StopReason::precision_limit:
      return "converged: no step lowers chi2 at the precision of double";
    case StopReason::iteration_limit:
      return "stopped after 100 iterations without converging";
    case StopReason::singular:
      return "the normal matrix is singular: these lines do not determine the parameters";
    case StopReason::not_finite:
      return "the model has no value for a line at the start (sin theta > 1?)";
    case StopReason::usage_error:
      break;
  }
  return "the request cannot run on this problem";
}

Result refine(const PeakProblem& problem, const Request& request) {
  Result r;
  r.axis = problem.axis;
  r.su_scale = request.su_scale;
  // Nothing is prepared for a rejected request, because prepare expects one that passed
  // validation. The caller gets the error with the axis and scaling rule filled in.
  if (auto error = validate(problem, request)) {
    r.stop = StopReason::usage_error;
    r.usage_error = std::move(error);
    return r;
  }
  const LeastSquaresSetup setup = prepare(problem, request);
  const LeastSquaresFit fit = least_squares(setup);
  const std::size_t nt = setup.free.elements.size(), p = setup.parameter_count();
  r.stop = fit.stop;
  r.iterations = fit.iterations;
  r.observations = static_cast<int>(setup.lines.size());
  r.degrees_of_freedom = r.observations - static_cast<int>(p);
  r.weights_from_sigma = setup.weights_from_sigma;
  // A fit that stopped without parameters reports the starting values, so the instrument table is
  // filled either way.
  const Instrument in = fit.x.empty() ? setup.start : instrument_at(setup, fit.x);
  for (std::size_t t = 0; t < kTermCount; ++t) {
    InstrumentValue& v = r.instrument[t];
    v.term = static_cast<Term>(t);
    v.value = in.value[t];
    v.unit = term_unit(v.term);
  }
  // Everything below dereferences the inverse or reads x. Without them the result keeps the stop
  // reason, the counts and the instrument values, but no uncertainties or reflections.
  if (!fit.inverse || fit.x.empty()) return r;

  r.chi2 = fit.at_solution.chi2;
  // Equal weights carry no absolute scale, so chi2 / nu is the one source for the size of the
  // errors. The requested rule is overridden, and the result records the rule actually used.
  if (!setup.weights_from_sigma) {
    r.su_scale = SuScale::fit;
    r.warnings.push_back({WarningKind::weights_alike,
                          "no sigma given: the lines weigh alike and the s.u.s come from the "
                          "scatter of the fit"});
  }
  r.su_factor = su_factor(r.su_scale, r.chi2, r.degrees_of_freedom);
  if (!std::isfinite(r.su_factor))
    r.warnings.push_back({WarningKind::su_unavailable,
                          "no degrees of freedom: the s.u.s cannot be scaled by the fit"});
  if (r.stop == StopReason::iteration_limit)
    r.warnings.push_back({WarningKind::not_converged, std::string(stop_reason_text(r.stop))});

  // Kept apart from r.covariance, so that the uncertainty of the fit alone can still be reported
  // once the standard's share is added.
  DenseMatrix fit_covariance(p, p);
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) fit_covariance(i, j) = (*fit.inverse)(i, j) * r.su_factor;
  r.covariance = fit_covariance;
  const bool with_standard = request.standard && setup.standard;
  // The share is added after the scaling: the certified uncertainty does not depend on the scatter
  // of these lines, so su_factor must not touch it.
  if (with_standard) {
    const DenseMatrix share = standard_share(setup, *request.standard, fit);
    for (std::size_t i = 0; i < p; ++i)
      for (std::size_t j = 0; j < p; ++j) r.covariance(i, j) += share(i, j);
  }
  r.correlation = DenseMatrix(p, p);
  for (std::size_t i = 0; i < p; ++i)
    for (std::size_t j = 0; j < p; ++j) {
      const double s = std::sqrt(r.covariance(i, i) * r.covariance(j, j));
      // The diagonal is set to 1 outright, even for a zero variance; off the diagonal, a scale
      // that is zero or NaN gives 0 instead of a division.
      r.correlation(i, j) = i == j ? 1.0 : (s > 0.0 ? r.covariance(i, j) / s : 0.0);
    }
  for (std::size_t j = 0; j < p; ++j) {
    FreeParameter f;
    f.name = parameter_name(setup, j);
    if (j < nt)
      f.element = setup.free.elements[j];
    else
      f.term = setup.terms[j - nt];
    f.value = fit.x[j];
    f.su = std::sqrt(r.covariance(j, j));
    f.su_of_fit = std::sqrt(fit_covariance(j, j));
    r.parameters.push_back(f);
    // Only refined terms receive an s.u.; the absorption step below relies on refined implying
    // that su is set.
    if (f.term) {
      InstrumentValue& v = r.instrument[static_cast<std::size_t>(*f.term)];
      v.refined = true;
      v.su = f.su;
    }
  }
  const auto& tau = r.instrument[static_cast<std::size_t>(Term::transparency)];
  // Inverts τ = 1 / (2μR), so τ must not be zero. With τ = 0.001 and R = 200 mm, μ is 2.5 per mm;
  // an s.u. of 0.0001 in τ becomes 0.25, the same ten percent, as the derivative is −1 / (2τ²R).
  if (tau.refined && problem.radius && tau.value != 0.0) {
    r.absorption_coefficient = 1.0 / (2.0 * tau.value * *problem.radius);
    r.absorption_coefficient_su = *tau.su / (2.0 * tau.value * tau.value * *problem.radius);
  }

  std::vector<double> tensor(fit.x.begin(), fit.x.begin() + static_cast<std::ptrdiff_t>(nt));
  r.reciprocal_tensor = analysis::unfolded_tensor(setup.free, tensor);
  // The blocks are cut from the full covariance after inversion, so the cell's uncertainty still
  // includes what its correlation with the instrument terms costs.
  DenseMatrix tensor_block(nt, nt), tensor_block_fit(nt, nt);
  for (std::size_t i = 0; i < nt; ++i)
    for (std::size_t j = 0; j < nt; ++j) {
      tensor_block(i, j) = r.covariance(i, j);
      tensor_block_fit(i, j) = fit_covariance(i, j);
    }
  r.tensor_covariance = tensor_covariance(setup.free, tensor_block);
  r.cells =
      cells_of(problem.system, r.reciprocal_tensor, r.tensor_covariance, r.degrees_of_freedom);
  // The cell is propagated a second time from the fit-only covariance, to separate what the
  // standard adds to each cell parameter.
  if (with_standard) {
    const auto alone =
        cells_of(problem.system, r.reciprocal_tensor,
                 tensor_covariance(setup.free, tensor_block_fit), r.degrees_of_freedom);
    StandardContribution added;
    for (std::size_t k = 0; k < analysis::cell_parameter_count; ++k) {
      const auto part = [](const analysis::CellValue& total, const analysis::CellValue& fit_only) {
        if (!total.su || !fit_only.su) return 0.0;
        // Variances add, so the share is the difference in quadrature: 0.005 in total and 0.003
        // from the fit leave 0.004. The clamp keeps a rounding error below zero from giving NaN.
        return std::sqrt(std::max(0.0, *total.su * *total.su - *fit_only.su * *fit_only.su));
      };
      added.direct[k] = part(r.cells.direct.parameter[k], alone.direct.parameter[k]);
      added.reciprocal[k] = part(r.cells.reciprocal.parameter[k], alone.reciprocal.parameter[k]);
    }
    r.standard_contribution = added;
    const auto& certified = request.standard->certificate_temperature;
    // Needs both temperatures, and a difference of exactly 1 K does not warn. The warning leaves
    // the numbers unchanged.
    if (certified && problem.temperature &&
        std::fabs(*problem.temperature - *certified) > kTemperatureTolerance)
      r.warnings.push_back({WarningKind::temperature,
                            "the temperature " + figure(*problem.temperature, 2) +
                                " K differs from the standard's certificate (" +
                                figure(*certified, 2) +
                                " K) by more than 1 K: no thermal-expansion correction is made"});
  }

  fill_reflections(problem, request, setup, fit.x, r);
  decision_help(setup, fit, r);
  // Comes last because it takes the final chi2 and degrees of freedom as its reference; it costs
  // up to one more fit per term.
  if (request.compare) r.comparisons = compare(problem, request, r.chi2, r.degrees_of_freedom);
  return r;
}

}  // namespace latfit::measured
