#include "analysis/diagnostics.hpp"

#include <cmath>  // for sqrt, fabs, isfinite
#include <cstddef>
#include <limits>  // for quiet_NaN

#include "analysis/direct_lattice.hpp"
#include "analysis/hat_matrix.hpp"

namespace latfit::analysis {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A leverage this close to 1 is 1 in double precision: the line's residual is then zero
// whatever it was measured at, and every leave-one-out figure divides by rounding noise.
constexpr double kUnitLeverage = 1 - 1e-9;

double value_of(const DirectLattice& cell, CellParameter p) {
  switch (p) {
    case CellParameter::a:
      return cell.a;
    case CellParameter::b:
      return cell.b;
    case CellParameter::c:
      return cell.c;
    case CellParameter::alpha:
      return cell.alpha;
    case CellParameter::beta:
      return cell.beta;
    case CellParameter::gamma:
      return cell.gamma;
    case CellParameter::volume:
      return cell.volume;
  }
  return kNaN;
}

bool finite_inputs(const FitState& fit, const std::vector<Observation>& obs) {
  for (const Observation& o : obs) {
    if (!std::isfinite(o.weight) || o.weight < 0) return false;
    for (const double x : o.hkl)
      if (!std::isfinite(x)) return false;
    if (fit.correction != Correction::none && !std::isfinite(o.correction_column)) return false;
  }
  return true;
}

DesignMatrix design_of(const FitState& fit, const FreeParameters& free,
                       const std::vector<Observation>& obs, std::size_t p) {
  DesignMatrix x{obs.size(), p, {}};
  x.values.reserve(obs.size() * p);
  for (const Observation& o : obs) {
    const double root_w = std::sqrt(o.weight);
    for (const double d : folded_row(free, o.hkl)) x.values.push_back(root_w * d);
    if (fit.correction != Correction::none) x.values.push_back(root_w * o.correction_column);
  }
  return x;
}

std::optional<double> if_finite(double v) {
  if (std::isfinite(v)) return v;
  return std::nullopt;
}

}  // namespace

Diagnostics diagnose(const FitState& fit, const std::vector<Observation>& observations,
                     const DiagnosticsLimits& limits) {
  Diagnostics out;
  const FreeParameters free = free_parameters(fit.isym);
  const std::size_t n = observations.size();
  const std::size_t p = free.elements.size() + (fit.correction != Correction::none ? 1 : 0);
  out.observations = static_cast<int>(n);
  out.parameters = static_cast<int>(p);
  out.cell_parameters = free_cell_parameters(fit.isym);
  out.leverage_limit =
      n > 0 ? limits.leverage_factor * static_cast<double>(p) / static_cast<double>(n) : kNaN;
  out.reflections.assign(n, ReflectionDiagnostics{kNaN, {}, {}, {}, {}, false, false, false});

  if (free.elements.empty()) {
    out.status = DiagnosticsStatus::invalid_system;
    return out;
  }
  if (n < p) {
    out.status = DiagnosticsStatus::too_few;
    return out;
  }
  if (!finite_inputs(fit, observations)) {
    out.status = DiagnosticsStatus::non_finite;
    return out;
  }
  const DesignMatrix x = design_of(fit, free, observations, p);
  for (const double v : x.values)
    if (!std::isfinite(v)) {
      out.status = DiagnosticsStatus::non_finite;
      return out;
    }
  const std::optional<HatMatrix> hat = hat_matrix(x);
  if (!hat) {
    out.status = DiagnosticsStatus::singular_design;
    return out;
  }

  // The residuals and s of the least squares in double at the final zero. The run's
  // single-precision solution comes within about 1e-7 of Q of it, but residuals are some
  // 1e-5 of Q: from the run's Q_calc they would carry percent errors, and the leave-one-out
  // identities below hold only for least-squares residuals.
  std::vector<double> y(n), beta(p, 0.0), residual(n);
  for (std::size_t i = 0; i < n; ++i)
    y[i] = std::sqrt(observations[i].weight) * observations[i].q_obs;
  // A line without a finite Q takes no part, and gets no residual figures.
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(y[i]))
      for (std::size_t j = 0; j < p; ++j) beta[j] += hat->influence[i * p + j] * y[i];
  double sum_r2 = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double fitted = 0;
    for (std::size_t j = 0; j < p; ++j) fitted += x(i, j) * beta[j];
    residual[i] = y[i] - fitted;
    if (std::isfinite(residual[i])) sum_r2 += residual[i] * residual[i];
  }
  const std::size_t tensor_columns = free.elements.size();
  out.reciprocal_tensor = unfolded_tensor(
      free, std::vector<double>(beta.begin(),
                                beta.begin() + static_cast<std::ptrdiff_t>(tensor_columns)));
  out.q_fit.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::vector<double> row = folded_row(free, observations[i].hkl);
    double q = 0;
    for (std::size_t j = 0; j < tensor_columns; ++j) q += row[j] * beta[j];
    if (fit.correction != Correction::none)
      q += observations[i].correction_column * beta[tensor_columns];
    out.q_fit[i] = q;
  }
  const double dof = static_cast<double>(n) - static_cast<double>(p);
  const double s = dof > 0 ? std::sqrt(sum_r2 / dof) : kNaN;
  out.error_of_fit = s;
  const bool s_usable = std::isfinite(s) && s > 0;
  const double pd = static_cast<double>(p);
  const DirectLattice base = direct_lattice(fit.reciprocal_tensor);
  const std::size_t elements = free.elements.size();

  for (std::size_t i = 0; i < n; ++i) {
    ReflectionDiagnostics& d = out.reflections[i];
    const double h = hat->leverage[i];
    d.leverage = h;
    d.high_leverage = h > out.leverage_limit;
    d.fixes_parameter = h > kUnitLeverage;
    if (d.fixes_parameter) continue;

    const double r = residual[i];
    if (!std::isfinite(r)) continue;
    const double one_minus_h = 1 - h;

    if (s_usable && dof >= 1) d.standardized_residual = if_finite(r / (s * std::sqrt(one_minus_h)));
    if (s_usable && dof >= 2) {
      const double s_i2 = (dof * s * s - r * r / one_minus_h) / (dof - 1);
      if (s_i2 > 0) d.rstudent = if_finite(r / (std::sqrt(s_i2) * std::sqrt(one_minus_h)));
      d.cooks_distance = if_finite(r * r * h / (pd * s * s * one_minus_h * one_minus_h));
    }
    d.large_residual = d.rstudent && std::fabs(*d.rstudent) > limits.rstudent_limit;

    // β without the reflection: β - (XᵀX)⁻¹ x_i r_i / (1 - h); its tensor part only, the
    // correction parameter does not enter the cell.
    std::vector<double> shift(elements);
    for (std::size_t j = 0; j < elements; ++j)
      shift[j] = -hat->influence[i * p + j] * r / one_minus_h;
    const std::array<double, 6> dg = unfolded_tensor(free, shift);
    std::array<double, 6> g = fit.reciprocal_tensor;
    for (std::size_t e = 0; e < 6; ++e) g[e] += dg[e];
    const DirectLattice without = direct_lattice(g);
    d.deletion_shift.reserve(out.cell_parameters.size());
    for (const CellParameter c : out.cell_parameters)
      d.deletion_shift.push_back(value_of(without, c) - value_of(base, c));
  }
  return out;
}

}  // namespace latfit::analysis
