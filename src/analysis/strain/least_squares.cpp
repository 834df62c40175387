#include "strain/least_squares.hpp"

#include <algorithm>  // for copy, max
#include <cmath>
#include <cstddef>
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

std::optional<QrSolution> qr_solve(DenseMatrix a, std::vector<double> b) {
  const std::size_t m = a.rows, n = a.columns;
  if (m < n || n == 0) return std::nullopt;
  double largest = 0.0;
  for (const double v : a.values) largest = std::fmax(largest, std::fabs(v));
  for (std::size_t k = 0; k < n; ++k) {
    double norm = 0.0;
    for (std::size_t i = k; i < m; ++i) norm += a(i, k) * a(i, k);
    norm = std::sqrt(norm);
    if (!(norm > 1e-13 * largest)) return std::nullopt;  // rank-deficient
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
      for (std::size_t k = std::max(i, j); k < n; ++k) s += rinv(i, k) * rinv(j, k);
      r.inverse_normal(i, j) = s;
    }
  return r;
}

// The largest |step_k| / |p_k| over the first `relative` unknowns (absolute where p_k = 0), and
// |step_k| over the others: the shared errors z, in units of their own s.d., some of them
// nought to rounding when an observation does not depend on them.
double step_size(const std::vector<double>& step, const std::vector<double>& p,
                 std::size_t relative) {
  double change = 0.0;
  for (std::size_t k = 0; k < p.size(); ++k)
    change = std::fmax(change,
                       std::fabs(step[k]) / (k < relative && p[k] != 0.0 ? std::fabs(p[k]) : 1.0));
  return change;
}

// The whitened system of the parameters and the shared errors z (least_squares.hpp):
//   rows k < n:  D^(−½) [J  W] · (δβ, δz) = D^(−½) (y − f − W z)
//   rows n + i:          [0  I] · (δβ, δz) = −z_i
// `jacobian` is ∂f/∂β (n × p), `residual` y − f.
void augment(const DenseMatrix& jacobian, const std::vector<double>& residual,
             const std::vector<double>& z, const ObservationCovariance* covariance, DenseMatrix& a,
             std::vector<double>& b) {
  const std::size_t n = jacobian.rows, p = jacobian.columns;
  const std::size_t r = covariance ? covariance->shared.columns : 0;
  a = DenseMatrix(n + r, p + r);
  b.assign(n + r, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    const double w = covariance ? 1.0 / std::sqrt(covariance->variance[k]) : 1.0;
    double shared = 0.0;
    for (std::size_t i = 0; i < r; ++i) shared += covariance->shared(k, i) * z[i];
    b[k] = w * (residual[k] - shared);
    for (std::size_t j = 0; j < p; ++j) a(k, j) = w * jacobian(k, j);
    for (std::size_t i = 0; i < r; ++i) a(k, p + i) = w * covariance->shared(k, i);
  }
  for (std::size_t i = 0; i < r; ++i) {
    a(n + i, p + i) = 1.0;
    b[n + i] = -z[i];
  }
}

// The fit of the first `parameters` unknowns of a solved system of `observations` rows.
FitResult finish(const QrSolution& qr, std::size_t parameters, std::size_t observations,
                 bool weighted) {
  FitResult f;
  f.parameter.assign(qr.x.begin(), qr.x.begin() + static_cast<std::ptrdiff_t>(parameters));
  f.covariance = DenseMatrix(parameters, parameters);
  for (std::size_t i = 0; i < parameters; ++i)
    for (std::size_t j = 0; j < parameters; ++j) f.covariance(i, j) = qr.inverse_normal(i, j);
  f.chi_square = qr.residual_square;
  f.degrees_of_freedom = static_cast<int>(observations) - static_cast<int>(parameters);
  f.weighted = weighted;
  if (f.degrees_of_freedom > 0) {
    f.scaled = true;
    for (double& v : f.covariance.values) v *= f.chi_square / f.degrees_of_freedom;
  } else if (!weighted) {
    for (double& v : f.covariance.values) v = kNaN;
  }
  return f;
}

}  // namespace

double FitResult::su(std::size_t k) const {
  return std::sqrt(covariance(k, k));
}

std::optional<DenseMatrix> semidefinite_factor(const DenseMatrix& c) {
  const std::size_t n = c.rows;
  DenseMatrix a = c, l(n, n);
  std::vector<bool> used(n, false);
  double largest = 0.0;
  for (std::size_t i = 0; i < n; ++i) largest = std::fmax(largest, a(i, i));
  std::size_t rank = 0;
  for (; rank < n; ++rank) {
    std::size_t pivot = n;
    for (std::size_t i = 0; i < n; ++i)
      if (!used[i] && (pivot == n || a(i, i) > a(pivot, pivot))) pivot = i;
    const double d = a(pivot, pivot);
    if (!(d > 1e-14 * largest)) {
      // What is left must be zero to rounding, or C was not semidefinite.
      for (std::size_t i = 0; i < n; ++i)
        if (!used[i] && a(i, i) < -1e-12 * largest) return std::nullopt;
      break;
    }
    used[pivot] = true;
    const double root = std::sqrt(d);
    for (std::size_t i = 0; i < n; ++i)
      l(i, rank) = used[i] && i != pivot ? 0.0 : a(i, pivot) / root;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) a(i, j) -= l(i, rank) * l(j, rank);
  }
  DenseMatrix factor(n, rank);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < rank; ++j) factor(i, j) = l(i, j);
  return factor;
}

std::optional<FitResult> linear_least_squares(const DenseMatrix& design,
                                              const std::vector<double>& y,
                                              const ObservationCovariance* covariance) {
  if (y.size() < design.columns) return std::nullopt;
  DenseMatrix a;
  std::vector<double> b;
  const std::size_t r = covariance ? covariance->shared.columns : 0;
  augment(design, y, std::vector<double>(r, 0.0), covariance, a, b);
  const std::optional<QrSolution> qr = qr_solve(a, b);
  if (!qr) return std::nullopt;
  return finish(*qr, design.columns, y.size(), covariance != nullptr);
}

NonlinearResult nonlinear_least_squares(const ModelFunction& model, const std::vector<double>& y,
                                        const ObservationCovariance* covariance,
                                        std::vector<double> start) {
  const std::size_t observations = y.size(), parameters = start.size();
  const std::size_t shared = covariance ? covariance->shared.columns : 0;
  NonlinearResult result;
  if (observations < parameters) {
    result.failure = "fewer observations than parameters";
    return result;
  }
  // The unknowns are (β, z), the rows those of the whitened system (augment).
  const std::size_t m = observations + shared, n = parameters + shared;
  std::vector<double> value(observations), residual(observations), beta(parameters), z(shared);
  DenseMatrix jacobian;
  const auto evaluate = [&](const std::vector<double>& p, std::vector<double>& r, DenseMatrix& j) {
    std::copy(p.begin(), p.begin() + static_cast<std::ptrdiff_t>(parameters), beta.begin());
    std::copy(p.begin() + static_cast<std::ptrdiff_t>(parameters), p.end(), z.begin());
    value.assign(observations, 0.0);
    jacobian = DenseMatrix(observations, parameters);
    model(beta, value, jacobian);
    for (std::size_t i = 0; i < observations; ++i) residual[i] = y[i] - value[i];
    augment(jacobian, residual, z, covariance, j, r);
    double s = 0.0;
    for (const double e : r) s += e * e;
    return s;
  };
  start.resize(n, 0.0);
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
    if (std::isfinite(trial_cost) && trial_cost <= cost) {
      converged = step_size(step->x, p, parameters) <= 1e-10;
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
    if (!(trial_cost <= cost * (1.0 + 1e-9))) break;
    const double change = step_size(step->x, p, parameters);
    p = trial;
    r = trial_r;
    j = trial_j;
    cost = trial_cost;
    if (change <= 4e-16) break;
  }
  const std::optional<QrSolution> qr = qr_solve(j, r);
  if (!qr) {
    result.failure = "the model's Jacobian is singular at the solution";
    return result;
  }
  QrSolution at_minimum = *qr;
  at_minimum.x = p;
  at_minimum.residual_square = cost;
  result.fit = finish(at_minimum, parameters, observations, covariance != nullptr);
  return result;
}

}  // namespace latfit::strain
