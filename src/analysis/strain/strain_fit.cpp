/*
 * Fits principal strains or the cell volume against temperature or pressure and turns the fitted
 * curves into scaled rates of change with standard uncertainties. Each public fit checks x first,
 * then gathers the values and, when weighted, their covariance, and hands both to the
 * least-squares solvers. Polynomials go through one shared routine; the empirical pressure form
 * takes its start from a grid of linear fits and is refined by the nonlinear solver. Weighted
 * strain fits leave out the reference row and force the curve through it, while volume fits keep
 * all rows. A failure comes back as error text with no value.
 */
#include "strain/strain_fit.hpp"

#include <cmath>
#include <numeric>  // for accumulate

namespace latfit::strain {

namespace {

// A slope of 2e-5 per K becomes 20 per MK.
constexpr double kPerMegaKelvin = 1e6;
// The sign makes shrinkage under pressure positive: −0.002 per GPa becomes 2 per TPa.
constexpr double kPerTeraPascal = -1e3;  // −dε/dP, P in GPa

double rate_factor(XKind kind) {
  return kind == XKind::temperature ? kPerMegaKelvin : kPerTeraPascal;
}

// An empty x would give 0/0, so the callers test the number of rows before they come here.
double mean_of(std::span<const double> x) {
  return std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(x.size());
}

std::string too_few(std::size_t rows, std::size_t parameters) {
  return std::to_string(rows) + " rows for " + std::to_string(parameters) +
         " parameters: fewer rows than parameters";
}

// The rows fitted: all, or all but the reference.
std::vector<std::size_t> rows_used(std::size_t n, std::size_t reference, bool through_reference) {
  // Position a in this list is row a of the design, the values and the weights, so all three must
  // be built from the same list.
  std::vector<std::size_t> used;
  for (std::size_t k = 0; k < n; ++k)
    if (!(through_reference && k == reference)) used.push_back(k);
  return used;
}

// The covariance of the values at the rows used: their own variances and, through the factor L
// of the reference's covariance (L Lᵀ = C_r), the shared part W, with W's row k = g_kᵀ B_k L.
struct RowCovariance {
  // Empty when `error` is set.
  std::optional<ObservationCovariance> covariance;
  std::string error;
};

// Propagates the cell errors to one principal strain. The row's own part gives an independent
// variance gᵀ C g, while the reference's error enters all rows at once and so goes into the shared
// part. Both callers pass `used` without the reference row.
RowCovariance principal_covariance_of(const StrainSeries& series, int axis,
                                      const std::vector<std::size_t>& used) {
  RowCovariance out;
  DenseMatrix c(6, 6);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) c(i, j) = series.reference_covariance[i][j];
  const std::optional<DenseMatrix> l = semidefinite_factor(c);
  if (!l) {
    out.error = "the reference row's covariance is not positive semidefinite";
    return out;
  }
  ObservationCovariance v;
  // L has as many columns as the rank of the reference's covariance; if that is all zeros, W has
  // no columns and the rows are independent.
  v.shared = DenseMatrix(used.size(), l->columns);
  for (std::size_t a = 0; a < used.size(); ++a) {
    const std::size_t k = used[a];
    const std::array<double, 6>& g = series.principal_gradient[k][axis];
    double own = 0.0;
    std::array<double, 6> u{};  // B_kᵀ g
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        own += g[i] * series.own_covariance[k][i][j] * g[j];
        u[j] += g[i] * series.by_reference[k][i][j];
      }
    // The solver divides by the square root of this variance, so zero, negative and NaN are all
    // refused here. Messages count rows from 1.
    if (!(own > 0.0)) {
      out.error = "row " + std::to_string(k + 1) +
                  ": the strain has no variance of its own, so it cannot be weighted";
      return out;
    }
    v.variance.push_back(own);
    // `shared` starts at zero, so the sum over j builds uᵀ L in place.
    for (std::size_t r = 0; r < l->columns; ++r)
      for (int j = 0; j < 6; ++j) v.shared(a, r) += u[j] * (*l)(j, r);
  }
  out.covariance = std::move(v);
  return out;
}

// A polynomial in u = x − x_r fitted to y, then written in x. `covariance` (of the rows used)
// null for an unweighted fit; `through_reference` drops the reference row and the intercept in u.
Outcome<CurveFit> polynomial_fit(std::span<const double> x, const std::vector<double>& y,
                                 std::size_t reference, const ObservationCovariance* covariance,
                                 bool through_reference, Polynomial model, double factor) {
  Outcome<CurveFit> out;
  // m counts the intercept. Testing n against m also serves the fit through the reference, which
  // loses one row and one parameter together: n = 3 and m = 3 leave 2 rows for 2 unknowns.
  const std::size_t n = x.size(), m = model == Polynomial::linear ? 2 : 3;
  if (n < m) {
    out.error = too_few(n, m);
    return out;
  }
  const double xr = x[reference];
  const std::vector<std::size_t> used = rows_used(n, reference, through_reference);
  // Without the intercept the curve is zero at u = 0, which suits only a y that vanishes at the
  // reference. fit_volume, whose values do not, passes false.
  const std::size_t first = through_reference ? 1 : 0;  // the first power of u fitted
  DenseMatrix design(used.size(), m - first);
  std::vector<double> values(used.size());
  for (std::size_t i = 0; i < used.size(); ++i) {
    const double u = x[used[i]] - xr;
    for (std::size_t j = first; j < m; ++j) design(i, j - first) = std::pow(u, static_cast<int>(j));
    values[i] = y[used[i]];
  }
  // `covariance` must hold one entry for each row used, in the same order, since the solver
  // matches them by position.
  const std::optional<FitResult> fitted = linear_least_squares(design, values, covariance);
  if (!fitted) {
    out.error = "the rows' x values do not determine the fit (a singular design)";
    return out;
  }
  // β' in u (with a zero intercept through the reference), then c = T β'.
  std::vector<double> beta(m, 0.0);
  // Row and column 0 stay zero when the intercept is fixed, so it adds no uncertainty of its own.
  DenseMatrix cb(m, m);
  for (std::size_t i = first; i < m; ++i) {
    beta[i] = fitted->parameter[i - first];
    for (std::size_t j = first; j < m; ++j) cb(i, j) = fitted->covariance(i - first, j - first);
  }
  // Column j holds the expansion of u^j. With x_r = 10, u² = x² − 20x + 100, so column 2 is (100,
  // −20, 1).
  DenseMatrix t(m, m);  // u^j = Σ_k binom(j,k) x^k (−x_r)^(j−k)
  for (std::size_t j = 0; j < m; ++j)
    for (std::size_t k = 0; k <= j; ++k) {
      const double binomial = (j == 2 && k == 1) ? 2.0 : 1.0;
      t(k, j) = binomial * std::pow(-xr, static_cast<int>(j - k));
    }
  CurveFit curve;
  // χ², the degrees of freedom and the flags do not depend on the choice of variable and are kept;
  // only the parameters and their covariance are rewritten.
  curve.fit = *fitted;
  curve.fit.parameter.assign(m, 0.0);
  curve.fit.covariance = DenseMatrix(m, m);
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) {
      curve.fit.parameter[i] += t(i, j) * beta[j];
      // The covariance transforms as T C Tᵀ. Through the reference the new constant term has an
      // uncertainty after all, because it is made from the slope terms.
      double s = 0.0;
      for (std::size_t k = 0; k < m; ++k)
        for (std::size_t l = 0; l < m; ++l) s += t(i, k) * cb(k, l) * t(j, l);
      curve.fit.covariance(i, j) = s;
    }
  // Works from the coefficients in u, where the slope is β1 + 2uβ2 and its gradient in (β1, β2) is
  // (1, 2u). With β1 = 3, β2 = 0.5 and u = 4 the slope is 7. The cross term matters, since the two
  // coefficients are generally correlated.
  const auto rate_at = [&](double at) {
    const double u = at - xr;
    const double g1 = 1.0, g2 = m == 3 ? 2.0 * u : 0.0;
    const double slope = beta[1] + g2 * (m == 3 ? beta[2] : 0.0);
    double var = g1 * g1 * cb(1, 1);
    if (m == 3) var += 2.0 * g1 * g2 * cb(1, 2) + g2 * g2 * cb(2, 2);
    // The factor is negative for pressure, so its magnitude scales the uncertainty.
    return Rate{factor * slope, std::fabs(factor) * std::sqrt(var)};
  };
  // Covers all rows, including a reference row left out of the fit.
  for (const double at : x) curve.at_row.push_back(rate_at(at));
  curve.mean_x = mean_of(x);
  // The rate of a polynomial of degree 2 or less is linear in x, so this equals the mean of the
  // row rates.
  curve.at_mean = rate_at(curve.mean_x);
  out.value = std::move(curve);
  return out;
}

// Returns an empty string when x is usable. It must run before x is indexed by the series' rows.
std::string check_x(const StrainSeries& series, std::span<const double> x) {
  if (x.size() != series.rows.size()) return "x has not one value a row";
  for (std::size_t k = 0; k < x.size(); ++k)
    if (!std::isfinite(x[k])) return "row " + std::to_string(k + 1) + ": x is not a finite number";
  return {};
}

// The empirical form at one pressure: t = P − P_c ≥ 0.
struct PowerTerm {
  // Kept together because the model needs the first for its values and both for its Jacobian.
  double value, by_nu;  // t^ν and ∂t^ν/∂ν = t^ν ln t (0 at t = 0)
};
PowerTerm power_term(double t, double nu) {
  // Taken apart because ln 0 is −∞ and 0 · (−∞) would be NaN. The zeros are the limits for ν > 0.
  if (t == 0.0) return {0.0, 0.0};
  const double v = std::pow(t, nu);
  return {v, v * std::log(t)};
}

}  // namespace

// Fits the three axes independently, but an error on one of them discards the whole result.
Outcome<PrincipalFit> fit_principal_strains(const StrainSeries& series, std::span<const double> x,
                                            XKind kind, Polynomial model, Weighting weighting) {
  Outcome<PrincipalFit> out;
  if (out.error = check_x(series, x); !out.error.empty()) return out;
  PrincipalFit fit;
  fit.kind = kind;
  // Asking for propagated weights is not enough: a series without covariance is fitted unweighted,
  // and this flag records which was done.
  fit.weighted = weighting == Weighting::propagated && series.has_covariance;
  for (int i = 0; i < 3; ++i) {
    std::vector<double> y;
    for (const StrainRow& row : series.rows) y.push_back(row.principal[i]);
    RowCovariance v;
    if (fit.weighted) {
      // This list must match the one polynomial_fit makes for itself, which it does because
      // fit.weighted, true here, is passed on as through_reference.
      v = principal_covariance_of(series, i, rows_used(series.rows.size(), series.reference, true));
      if (!v.covariance) {
        out.error = "principal strain " + std::to_string(i + 1) + ": " + v.error;
        return out;
      }
    }
    Outcome<CurveFit> axis =
        polynomial_fit(x, y, series.reference, v.covariance ? &*v.covariance : nullptr,
                       fit.weighted, model, rate_factor(kind));
    if (!axis.value) {
      out.error = "principal strain " + std::to_string(i + 1) + ": " + axis.error;
      return out;
    }
    fit.axis[i] = std::move(*axis.value);
  }
  out.value = std::move(fit);
  return out;
}

Outcome<CurveFit> fit_volume(const StrainSeries& series, std::span<const double> x, XKind kind,
                             Polynomial model, Weighting weighting) {
  Outcome<CurveFit> out;
  if (out.error = check_x(series, x); !out.error.empty()) return out;
  const std::size_t n = series.rows.size();
  const bool weighted = weighting == Weighting::propagated && series.has_covariance;
  std::vector<double> y;
  // `shared` keeps no columns, so the volumes are weighted as independent observations.
  ObservationCovariance v;
  for (std::size_t k = 0; k < n; ++k) {
    y.push_back(series.rows[k].volume);
    v.variance.push_back(series.rows[k].volume_variance);
    // The variances are gathered in either case but have to be positive only when they are used as
    // weights.
    if (weighted && !(v.variance.back() > 0.0)) {
      out.error =
          "volume: row " + std::to_string(k + 1) + " has no variance, so it cannot be weighted";
      return out;
    }
  }
  // Dividing by the reference volume makes the rate relative: 0.05 per K at a volume of 1000 gives
  // 50 per MK. The fitted parameters themselves stay in volume units.
  const double factor = rate_factor(kind) / series.rows[series.reference].volume;
  out = polynomial_fit(x, y, series.reference, weighted ? &v : nullptr, false, model, factor);
  if (!out.value) out.error = "volume: " + out.error;
  return out;
}

// Fits ε = ε0 + λ (P − P_c)^ν to each axis. When weighted, ε0 is replaced by −λ t_r^ν, with t_r
// the reference's P − P_c, so that the curve is zero at the reference.
Outcome<PrincipalFit> fit_empirical_pressure(const StrainSeries& series,
                                             std::span<const double> pressure,
                                             double critical_pressure, Weighting weighting) {
  Outcome<PrincipalFit> out;
  if (out.error = check_x(series, pressure); !out.error.empty()) return out;
  const std::size_t n = pressure.size(), r = series.reference;
  // A negative base with a fractional exponent has no real power. A pressure equal to the critical
  // one is allowed and gives t = 0.
  for (std::size_t k = 0; k < n; ++k)
    if (pressure[k] < critical_pressure) {
      out.error = "row " + std::to_string(k + 1) + ": the pressure " + std::to_string(pressure[k]) +
                  " GPa is below the critical pressure " + std::to_string(critical_pressure) +
                  " GPa of the empirical fit";
      return out;
    }
  PrincipalFit fit;
  fit.kind = XKind::pressure;
  fit.weighted = weighting == Weighting::propagated && series.has_covariance;
  const bool through = fit.weighted;
  const std::size_t m = through ? 2 : 3;  // (λ, ν) or (ε0, λ, ν)
  // Three rows are needed either way: the weighted fit has one parameter fewer but also loses the
  // reference row.
  if (n < 3) {
    out.error = "empirical pressure fit: " + too_few(n, 3);
    return out;
  }
  const std::vector<std::size_t> used = rows_used(n, r, through);
  const double tr = pressure[r] - critical_pressure;
  for (int i = 0; i < 3; ++i) {
    std::vector<double> y;
    for (const std::size_t k : used) y.push_back(series.rows[k].principal[i]);
    RowCovariance v;
    if (fit.weighted) {
      v = principal_covariance_of(series, i, used);
      if (!v.covariance) {
        out.error = "principal strain " + std::to_string(i + 1) + ": " + v.error;
        return out;
      }
    }
    const ObservationCovariance* weights = v.covariance ? &*v.covariance : nullptr;
    // Parameters: through the reference (λ, ν), else (ε0, λ, ν).
    const ModelFunction f = [&](const std::vector<double>& p, std::vector<double>& value,
                                DenseMatrix& jacobian) {
      // λ and ν are the last two parameters in both layouts, so they are indexed from the end.
      const double lambda = p[m - 2], nu = p[m - 1];
      const PowerTerm at_ref = power_term(tr, nu);
      for (std::size_t a = 0; a < used.size(); ++a) {
        const PowerTerm term = power_term(pressure[used[a]] - critical_pressure, nu);
        if (through) {
          value[a] = lambda * (term.value - at_ref.value);
          jacobian(a, 0) = term.value - at_ref.value;
          // The reference term depends on ν as well, so its derivative is subtracted too.
          jacobian(a, 1) = lambda * (term.by_nu - at_ref.by_nu);
        } else {
          value[a] = p[0] + lambda * term.value;
          jacobian(a, 0) = 1.0;
          jacobian(a, 1) = term.value;
          jacobian(a, 2) = lambda * term.by_nu;
        }
      }
    };
    // Start from the best ν of a grid, with λ (and ε0) linear there.
    std::vector<double> start;
    double best = INFINITY;
    // Covers ν from 0.025 to 1.5. With ν held fixed the rest of the model is linear, so each trial
    // has a direct solution; the grid only supplies the start and does not bound the final ν.
    for (int g = 1; g <= 60; ++g) {
      const double nu = 0.025 * g;
      DenseMatrix design(used.size(), m - 1);
      for (std::size_t a = 0; a < used.size(); ++a) {
        const double term = power_term(pressure[used[a]] - critical_pressure, nu).value;
        if (through) {
          design(a, 0) = term - power_term(tr, nu).value;
        } else {
          design(a, 0) = 1.0;
          design(a, 1) = term;
        }
      }
      const auto linear = linear_least_squares(design, y, weights);
      // Singular trials are passed over, and on equal χ² the smaller ν stays.
      if (linear && linear->chi_square < best) {
        best = linear->chi_square;
        // The linear fit gives (λ) or (ε0, λ); appending ν yields the order that f reads.
        start = linear->parameter;
        start.push_back(nu);
      }
    }
    // No grid point was solvable, for example because all the pressures are the same.
    if (start.empty()) {
      out.error = "principal strain " + std::to_string(i + 1) +
                  ": the pressures do not determine the empirical fit";
      return out;
    }
    const NonlinearResult solved = nonlinear_least_squares(f, y, weights, start);
    if (!solved.fit) {
      out.error = "principal strain " + std::to_string(i + 1) + ": " + solved.failure;
      return out;
    }
    CurveFit curve;
    curve.fit = *solved.fit;
    // Refers into `curve`, so it may be used only until `curve` is moved into the result below.
    const std::vector<double>& p = curve.fit.parameter;
    const double lambda = p[m - 2], nu = p[m - 1];
    // dε/dP = λ ν t^(ν−1); its gradient in (λ, ν): (ν t^(ν−1), λ t^(ν−1) (1 + ν ln t)).
    const auto rate_at = [&](double at) {
      const double t = at - critical_pressure;
      // At t = 0 the logarithm diverges, and so does the slope when ν < 1, so no rate is given
      // there.
      if (t <= 0.0) return Rate{std::nullopt, 0.0};
      const double power = std::pow(t, nu - 1.0);
      const double g_lambda = nu * power, g_nu = lambda * power * (1.0 + nu * std::log(t));
      const DenseMatrix& c = curve.fit.covariance;
      const std::size_t il = m - 2, in = m - 1;
      // ε0 does not affect the slope, so only the λ and ν block of the covariance enters, with its
      // cross term.
      const double var = g_lambda * g_lambda * c(il, il) + 2.0 * g_lambda * g_nu * c(il, in) +
                         g_nu * g_nu * c(in, in);
      // With λ = −0.002, ν = 0.5 and t = 4 the slope is −0.0005 per GPa, giving 0.5 per TPa. The
      // second minus sign keeps the uncertainty positive.
      return Rate{kPerTeraPascal * lambda * nu * power, -kPerTeraPascal * std::sqrt(var)};
    };
    for (const double at : pressure) curve.at_row.push_back(rate_at(at));
    curve.mean_x = mean_of(pressure);
    // Unlike the polynomial case, this is in general not the mean of the row rates, because the
    // slope is not linear in pressure.
    curve.at_mean = rate_at(curve.mean_x);
    fit.axis[i] = std::move(curve);
  }
  out.value = std::move(fit);
  return out;
}

}  // namespace latfit::strain
