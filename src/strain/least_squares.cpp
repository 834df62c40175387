/*
 * Solves weighted and unweighted least-squares problems, linear or nonlinear, and attaches a
 * covariance to the parameters. Weighting comes in as a lower Cholesky factor L of the observation
 * covariance: design or Jacobian and observations are both multiplied by L⁻¹, after which every
 * problem is an ordinary one for the same QR solver. The linear fit needs one such solve; the
 * nonlinear one repeats it on damped, then undamped, linearisations around the current parameters.
 * Both end in one shared step that turns the QR result into chi-square, degrees of freedom and
 * scaled covariance.
 */
#include "strain/least_squares.hpp"

#include <cmath>
#include <limits>

namespace latfit::strain {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Householder QR of the m×n design; the solution of min |A x − b| and (RᵀR)⁻¹.
struct QrSolution {
  std::vector<double> x;
  DenseMatrix inverse_normal;  // (AᵀA)⁻¹
  double residual_square = 0.0;
};

// Both arguments are taken by value because the reflections overwrite them: a ends with R in its
// upper triangle, b with Qᵀb.
std::optional<QrSolution> qr_solve(DenseMatrix a, std::vector<double> b) {
  const std::size_t m = a.rows, n = a.columns;
  if (m < n || n == 0) return std::nullopt;
  double largest = 0.0;
  for (const double v : a.values) largest = std::fmax(largest, std::fabs(v));
  for (std::size_t k = 0; k < n; ++k) {
    double norm = 0.0;
    for (std::size_t i = k; i < m; ++i) norm += a(i, k) * a(i, k);
    norm = std::sqrt(norm);
    // The threshold is relative to the largest element, so the scale of the design does not
    // matter. Written as a negation, the test also rejects a NaN norm and an all-zero design.
    if (!(norm > 1e-13 * largest)) return std::nullopt;  // rank-deficient
    // Taking alpha with the sign opposite to the pivot avoids cancellation in v[0]. For a column
    // (3, 4), alpha is -5, v is (8, 4) and vv is 80; s becomes 1 and the column turns into (-5,
    // 0).
    const double alpha = a(k, k) > 0 ? -norm : norm;
    std::vector<double> v(m - k);
    for (std::size_t i = k; i < m; ++i) v[i - k] = a(i, k);
    v[0] -= alpha;
    double vv = 0.0;
    for (const double e : v) vv += e * e;
    for (std::size_t j = k; j < n; ++j) {
      double s = 0.0;
      for (std::size_t i = k; i < m; ++i) s += v[i - k] * a(i, j);
      s = 2.0 * s / vv;
      for (std::size_t i = k; i < m; ++i) a(i, j) -= s * v[i - k];
    }
    // The same reflection goes onto b at once, so Q never has to be stored.
    double s = 0.0;
    for (std::size_t i = k; i < m; ++i) s += v[i - k] * b[i];
    s = 2.0 * s / vv;
    for (std::size_t i = k; i < m; ++i) b[i] -= s * v[i - k];
  }
  QrSolution r;
  r.x.assign(n, 0.0);
  for (std::size_t k = n; k-- > 0;) {
    double s = b[k];
    for (std::size_t j = k + 1; j < n; ++j) s -= a(k, j) * r.x[j];
    r.x[k] = s / a(k, k);
  }
  // The elements of Qᵀb beyond n cannot be reached by any x, so their squares sum to the minimum;
  // with m = n the sum is 0.
  for (std::size_t i = n; i < m; ++i) r.residual_square += b[i] * b[i];
  // R⁻¹ by back substitution, then R⁻¹ R⁻ᵀ.
  DenseMatrix rinv(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    rinv(j, j) = 1.0 / a(j, j);
    for (std::size_t k = j; k-- > 0;) {
      double s = 0.0;
      for (std::size_t l = k + 1; l <= j; ++l) s += a(k, l) * rinv(l, j);
      rinv(k, j) = -s / a(k, k);
    }
  }
  r.inverse_normal = DenseMatrix(n, n);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double s = 0.0;
      // R⁻¹ is upper triangular, so terms with k below max(i, j) are zero and are skipped.
      for (std::size_t k = std::max(i, j); k < n; ++k) s += rinv(i, k) * rinv(j, k);
      r.inverse_normal(i, j) = s;
    }
  return r;
}

std::vector<double> solve_lower_vector(const DenseMatrix& lower, const std::vector<double>& b) {
  std::vector<double> x(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) {
    double s = b[i];
    for (std::size_t k = 0; k < i; ++k) s -= lower(i, k) * x[k];
    x[i] = s / lower(i, i);
  }
  return x;
}

// The largest |step_k| / |p_k| (absolute where p_k = 0).
double relative_change(const std::vector<double>& step, const std::vector<double>& p) {
  double change = 0.0;
  for (std::size_t k = 0; k < p.size(); ++k)
    change = std::fmax(change, std::fabs(step[k]) / (p[k] != 0.0 ? std::fabs(p[k]) : 1.0));
  return change;
}

FitResult finish(const QrSolution& qr, std::size_t observations, bool weighted) {
  FitResult f;
  f.parameter = qr.x;
  f.covariance = qr.inverse_normal;
  f.chi_square = qr.residual_square;
  f.degrees_of_freedom = static_cast<int>(observations) - static_cast<int>(qr.x.size());
  f.weighted = weighted;
  if (f.degrees_of_freedom > 0) {
    f.scaled = true;
    // With observations to spare, the scatter sets the scale even for a weighted fit: chi-square 6
    // on 3 degrees of freedom doubles every variance.
    for (double& v : f.covariance.values) v *= f.chi_square / f.degrees_of_freedom;
  } else if (!weighted) {
    // An exact unweighted fit leaves nothing to estimate the variance from, so the covariance is
    // NaN, and su() with it. A weighted one keeps the unscaled covariance that L implies.
    for (double& v : f.covariance.values) v = kNaN;
  }
  return f;
}

}  // namespace

double FitResult::su(std::size_t k) const {
  return std::sqrt(covariance(k, k));
}

// Reads only the diagonal and lower triangle of spd. A pivot that is zero, negative or NaN yields
// no factor.
std::optional<DenseMatrix> cholesky(const DenseMatrix& spd) {
  const std::size_t n = spd.rows;
  DenseMatrix l(n, n);
  for (std::size_t j = 0; j < n; ++j) {
    double d = spd(j, j);
    for (std::size_t k = 0; k < j; ++k) d -= l(j, k) * l(j, k);
    if (!(d > 0.0)) return std::nullopt;
    l(j, j) = std::sqrt(d);
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = spd(i, j);
      for (std::size_t k = 0; k < j; ++k) s -= l(i, k) * l(j, k);
      l(i, j) = s / l(j, j);
    }
  }
  return l;
}

DenseMatrix solve_lower(const DenseMatrix& lower, const DenseMatrix& b) {
  DenseMatrix x(b.rows, b.columns);
  std::vector<double> column(b.rows);
  for (std::size_t j = 0; j < b.columns; ++j) {
    for (std::size_t i = 0; i < b.rows; ++i) column[i] = b(i, j);
    const std::vector<double> solved = solve_lower_vector(lower, column);
    for (std::size_t i = 0; i < b.rows; ++i) x(i, j) = solved[i];
  }
  return x;
}

std::optional<FitResult> linear_least_squares(const DenseMatrix& design,
                                              const std::vector<double>& y,
                                              const DenseMatrix* lower) {
  const DenseMatrix a = lower ? solve_lower(*lower, design) : design;
  const std::vector<double> b = lower ? solve_lower_vector(*lower, y) : y;
  const std::optional<QrSolution> qr = qr_solve(a, b);
  if (!qr) return std::nullopt;
  return finish(*qr, y.size(), lower != nullptr);
}

NonlinearResult nonlinear_least_squares(const ModelFunction& model, const std::vector<double>& y,
                                        const DenseMatrix* lower, std::vector<double> start) {
  const std::size_t m = y.size(), n = start.size();
  NonlinearResult result;
  if (m < n) {
    result.failure = "fewer observations than parameters";
    return result;
  }
  // Whitened residuals and Jacobian at p: r = L⁻¹(y − f), J̃ = L⁻¹ ∂f/∂p.
  std::vector<double> value(m);
  DenseMatrix jacobian(m, n);
  // Returns the cost |r|². The Jacobian is that of the model, not of the residual, so a step
  // solving J̃ δ = r is added to p.
  const auto evaluate = [&](const std::vector<double>& p, std::vector<double>& r, DenseMatrix& j) {
    value.assign(m, 0.0);
    jacobian = DenseMatrix(m, n);
    model(p, value, jacobian);
    r.resize(m);
    for (std::size_t i = 0; i < m; ++i) r[i] = y[i] - value[i];
    if (lower) {
      r = solve_lower_vector(*lower, r);
      j = solve_lower(*lower, jacobian);
    } else {
      j = jacobian;
    }
    double s = 0.0;
    for (const double e : r) s += e * e;
    return s;
  };
  std::vector<double> p = std::move(start), r, trial_r;
  DenseMatrix j, trial_j;
  double cost = evaluate(p, r, j);
  if (!std::isfinite(cost)) {
    result.failure = "the model is not finite at the starting values";
    return result;
  }
  // Levenberg–Marquardt until the step is small or no step lowers the cost. Comparing costs
  // resolves the parameters only to about √ε, so Gauss–Newton steps finish the work below.
  double mu = 1e-3;
  bool converged = false;
  for (int iteration = 0; iteration < 500 && !converged; ++iteration) {
    result.iterations = iteration + 1;
    // The damped step as the least-squares solution of [J̃; √μ D] δ = [r; 0].
    DenseMatrix augmented(m + n, n);
    std::vector<double> rhs(m + n, 0.0);
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t k = 0; k < n; ++k) augmented(i, k) = j(i, k);
      rhs[i] = r[i];
    }
    for (std::size_t k = 0; k < n; ++k) {
      double d = 0.0;
      for (std::size_t i = 0; i < m; ++i) d += j(i, k) * j(i, k);
      // Scaling the damping by each column's own length makes it independent of the parameter's
      // units. A squared length of 4 at mu = 1e-3 gives an entry of about 0.063.
      augmented(m + k, k) = std::sqrt(mu * std::fmax(d, 1e-300));
    }
    const std::optional<QrSolution> step = qr_solve(augmented, rhs);
    if (!step) {
      result.failure = "the model's Jacobian is singular";
      return result;
    }
    std::vector<double> trial = p;
    for (std::size_t k = 0; k < n; ++k) trial[k] += step->x[k];
    const double trial_cost = evaluate(trial, trial_r, trial_j);
    // A trial with a non-finite cost counts as a failed step, so stronger damping shortens the
    // next one instead of ending the fit.
    if (std::isfinite(trial_cost) && trial_cost <= cost) {
      // The change is measured against the old p, so this must come before p is replaced.
      converged = relative_change(step->x, p) <= 1e-10;
      p = trial;
      r = trial_r;
      j = trial_j;
      cost = trial_cost;
      mu = std::fmax(mu / 10.0, 1e-12);
    } else {
      mu *= 10.0;
      converged = mu > 1e16;  // no step lowers the cost: at the minimum to rounding
    }
  }
  if (!converged) {
    result.failure = "the fit did not converge";
    return result;
  }
  for (int polish = 0; polish < 20; ++polish) {
    const std::optional<QrSolution> step = qr_solve(j, r);
    if (!step) break;
    std::vector<double> trial = p;
    for (std::size_t k = 0; k < n; ++k) trial[k] += step->x[k];
    const double trial_cost = evaluate(trial, trial_r, trial_j);
    // The tiny allowance lets a step through when rounding alone raises the cost; a NaN cost ends
    // the polishing and keeps the last good p.
    if (!(trial_cost <= cost * (1.0 + 1e-9))) break;
    const double change = relative_change(step->x, p);
    p = trial;
    r = trial_r;
    j = trial_j;
    cost = trial_cost;
    if (change <= 4e-16) break;
  }
  // Factored afresh from the undamped Jacobian, because damping rows would shrink the covariance.
  const std::optional<QrSolution> qr = qr_solve(j, r);
  if (!qr) {
    result.failure = "the model's Jacobian is singular at the solution";
    return result;
  }
  QrSolution at_minimum = *qr;
  // The solve returned only a leftover step and the residual of the linearised problem; the
  // parameters and the true cost replace them.
  at_minimum.x = p;
  at_minimum.residual_square = cost;
  result.fit = finish(at_minimum, m, lower != nullptr);
  return result;
}

}  // namespace latfit::strain
