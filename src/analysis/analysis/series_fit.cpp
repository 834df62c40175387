#include "analysis/series_fit.hpp"

#include <algorithm>  // for max
#include <cmath>      // for isfinite, sqrt

namespace latfit::analysis {

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// The inverse of the symmetric positive definite m × m leading block (m = 2 or 3), by
// cofactors; empty when it is singular.
std::optional<Matrix3> inverse(const Matrix3& a, std::size_t m) {
  Matrix3 inv{};
  if (m == 2) {
    const double det = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    if (!(det > 0.0) || !std::isfinite(det)) return std::nullopt;
    inv[0][0] = a[1][1] / det;
    inv[1][1] = a[0][0] / det;
    inv[0][1] = inv[1][0] = -a[0][1] / det;
    return inv;
  }
  const double c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
  const double c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
  const double c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
  const double det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
  if (!(det > 0.0) || !std::isfinite(det)) return std::nullopt;
  inv[0][0] = c00 / det;
  inv[0][1] = inv[1][0] = c01 / det;
  inv[0][2] = inv[2][0] = c02 / det;
  inv[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
  inv[1][2] = inv[2][1] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
  inv[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
  return inv;
}

double quadratic_form(const std::array<double, 3>& g, const Matrix3& c) {
  double sum = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) sum += g[i] * c[i][j] * g[j];
  return sum;
}

}  // namespace

double SeriesFit::coefficient_su(std::size_t k) const {
  return std::sqrt(covariance[k][k]);
}

void SeriesFitter::add(double x, double value, double su) {
  if (!std::isfinite(x) || !std::isfinite(value) || !std::isfinite(su) || !(su > 0.0)) return;
  if (points_ == 0) {
    x0_ = x;
    p0_ = value;
  }
  ++points_;
  const double u = x - x0_;
  const double y = value - p0_;
  const double w = 1.0 / (su * su);
  sum_x_ += u;
  double power = w;
  for (std::size_t k = 0; k < 5; ++k) {
    sum_w_x_[k] += power;
    if (k < 3) sum_w_x_y_[k] += power * y;
    power *= u;
  }
  sum_w_y_y_ += w * y * y;
}

std::optional<SeriesFit> SeriesFitter::fit() const {
  const std::size_t m = model_ == SeriesModel::linear ? 2 : 3;
  if (points_ < m) return std::nullopt;
  Matrix3 normal{};
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) normal[i][j] = sum_w_x_[i + j];
  const auto inv = inverse(normal, m);
  if (!inv) return std::nullopt;
  // b: the coefficients about (x0, p0).
  std::array<double, 3> b{};
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < m; ++j) b[i] += (*inv)[i][j] * sum_w_x_y_[j];
  double b_dot_rhs = 0.0;
  for (std::size_t i = 0; i < m; ++i) b_dot_rhs += b[i] * sum_w_x_y_[i];

  SeriesFit fit;
  fit.model = model_;
  fit.points = points_;
  fit.degrees_of_freedom = static_cast<int>(points_) - static_cast<int>(m);
  // Σw(y − Xb)² = Σwy² − bᵀXᵀWy at the solution of the normal equations.
  fit.chi_square = std::max(0.0, sum_w_y_y_ - b_dot_rhs);
  fit.scaled = fit.degrees_of_freedom > 0;
  const double scale = fit.scaled ? fit.chi_square / fit.degrees_of_freedom : 1.0;

  // Back to x itself: p = b0 + b1 u + b2 u² with u = x − x0 is c = T b, with
  // c0 = p0 + b0 − b1 x0 + b2 x0², c1 = b1 − 2 b2 x0, c2 = b2.
  const double x0 = x0_;
  const Matrix3 t = {{{1.0, -x0, x0 * x0}, {0.0, 1.0, -2.0 * x0}, {0.0, 0.0, 1.0}}};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) fit.coefficient[i] += t[i][j] * b[j];
  }
  fit.coefficient[0] += p0_;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (std::size_t k = 0; k < 3; ++k)
        for (std::size_t l = 0; l < 3; ++l) sum += t[i][k] * (*inv)[k][l] * t[j][l];
      fit.covariance[i][j] = sum * scale;
    }

  // At the mean x, in the shifted frame (exact there, and the same point).
  const double u = sum_x_ / static_cast<double>(points_);
  fit.mean_x = x0 + u;
  const double p = p0_ + b[0] + b[1] * u + b[2] * u * u;
  const double d = b[1] + 2.0 * b[2] * u;
  fit.value_at_mean = p;
  fit.slope = d;
  fit.expansion = d / p;
  Matrix3 cov_b{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) cov_b[i][j] = (*inv)[i][j] * scale;
  const std::array<double, 3> g_slope = {0.0, 1.0, 2.0 * u};
  fit.slope_su = std::sqrt(quadratic_form(g_slope, cov_b));
  // α = d/p: ∂α/∂b_k = (∂d/∂b_k)/p − d (∂p/∂b_k)/p², with ∂p/∂b = (1, u, u²).
  const std::array<double, 3> g = {-d / (p * p), 1.0 / p - d * u / (p * p),
                                   2.0 * u / p - d * u * u / (p * p)};
  fit.expansion_su = std::sqrt(quadratic_form(g, cov_b));
  return fit;
}

}  // namespace latfit::analysis
