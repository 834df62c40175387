#include "analysis/hat_matrix.hpp"

#include <cmath>  // for sqrt, fabs, isfinite

namespace latfit::analysis {

namespace {

constexpr double kRankTolerance = 1e-10;

}  // namespace

std::optional<HatMatrix> hat_matrix(const DesignMatrix& design) {
  const std::size_t n = design.rows, p = design.cols;
  if (p == 0 || n < p || design.values.size() != n * p) return std::nullopt;
  for (const double v : design.values)
    if (!std::isfinite(v)) return std::nullopt;

  // Column by column (a(i, j) at j * n + i), each scaled to unit length.
  std::vector<double> a(n * p);
  std::vector<double> scale(p);
  for (std::size_t j = 0; j < p; ++j) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += design(i, j) * design(i, j);
    scale[j] = std::sqrt(sum);
    if (!(scale[j] > 0) || !std::isfinite(scale[j])) return std::nullopt;
    for (std::size_t i = 0; i < n; ++i) a[j * n + i] = design(i, j) / scale[j];
  }

  // Householder reflections I - 2 v vᵀ / vᵀv, v kept in place below the diagonal and its
  // first element apart; R is left on and above the diagonal.
  std::vector<double> v_head(p), v_norm2(p), r_diag(p);
  for (std::size_t k = 0; k < p; ++k) {
    double norm2 = 0;
    for (std::size_t i = k; i < n; ++i) norm2 += a[k * n + i] * a[k * n + i];
    const double norm = std::sqrt(norm2);
    if (!(norm > kRankTolerance)) return std::nullopt;
    const double x0 = a[k * n + k];
    const double alpha = x0 >= 0 ? -norm : norm;  // the sign that avoids cancellation
    v_head[k] = x0 - alpha;
    v_norm2[k] = norm2 - x0 * x0 + v_head[k] * v_head[k];
    r_diag[k] = alpha;
    for (std::size_t j = k + 1; j < p; ++j) {
      double dot = v_head[k] * a[j * n + k];
      for (std::size_t i = k + 1; i < n; ++i) dot += a[k * n + i] * a[j * n + i];
      const double f = 2 * dot / v_norm2[k];
      a[j * n + k] -= f * v_head[k];
      for (std::size_t i = k + 1; i < n; ++i) a[j * n + i] -= f * a[k * n + i];
    }
  }

  // The thin Q: the reflections applied, last first, to the first p columns of I.
  std::vector<double> q(n * p, 0.0);
  for (std::size_t j = 0; j < p; ++j) q[j * n + j] = 1;
  for (std::size_t k = p; k-- > 0;) {
    for (std::size_t j = 0; j < p; ++j) {
      double dot = v_head[k] * q[j * n + k];
      for (std::size_t i = k + 1; i < n; ++i) dot += a[k * n + i] * q[j * n + i];
      const double f = 2 * dot / v_norm2[k];
      q[j * n + k] -= f * v_head[k];
      for (std::size_t i = k + 1; i < n; ++i) q[j * n + i] -= f * a[k * n + i];
    }
  }

  HatMatrix hat;
  hat.leverage.assign(n, 0.0);
  hat.influence.assign(n * p, 0.0);
  std::vector<double> z(p);
  for (std::size_t i = 0; i < n; ++i) {
    double h = 0;
    for (std::size_t j = 0; j < p; ++j) h += q[j * n + i] * q[j * n + i];
    hat.leverage[i] = h;
    // x_i = D Rᵀ q_i, so (XᵀX)⁻¹ x_i = D⁻¹ R⁻¹ q_i: back substitution, then the scales.
    for (std::size_t j = p; j-- > 0;) {
      double sum = q[j * n + i];
      for (std::size_t m = j + 1; m < p; ++m) sum -= a[m * n + j] * z[m];
      z[j] = sum / r_diag[j];
    }
    for (std::size_t j = 0; j < p; ++j) hat.influence[i * p + j] = z[j] / scale[j];
  }
  return hat;
}

}  // namespace latfit::analysis
