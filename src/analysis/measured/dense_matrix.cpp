#include "measured/dense_matrix.hpp"

#include <cmath>  // for sqrt, isfinite
#include <limits>

namespace latfit::measured {

namespace {

// The scaled matrix D a D (D = diag(1/√a_ii)) factored as L Lᵀ, with D.
struct ScaledCholesky {
  DenseMatrix l;
  std::vector<double> scale;
  std::vector<double> reciprocal_pivot;  // 1 / l(i, i): the substitutions multiply
};

std::optional<ScaledCholesky> factor(const DenseMatrix& a) {
  const std::size_t n = a.rows();
  ScaledCholesky f{DenseMatrix(n, n), std::vector<double>(n), std::vector<double>(n)};
  for (std::size_t i = 0; i < n; ++i) {
    if (!(a(i, i) > 0.0) || !std::isfinite(a(i, i))) return std::nullopt;
    f.scale[i] = 1.0 / std::sqrt(a(i, i));
  }
  // A pivot this far below the unit diagonal means the columns are dependent in double.
  const double tiny = 64.0 * std::numeric_limits<double>::epsilon() * static_cast<double>(n);
  DenseMatrix& l = f.l;
  for (std::size_t j = 0; j < n; ++j) {
    double d = a(j, j) * f.scale[j] * f.scale[j];
    for (std::size_t k = 0; k < j; ++k) d -= l(j, k) * l(j, k);
    if (!(d > tiny)) return std::nullopt;
    l(j, j) = std::sqrt(d);
    f.reciprocal_pivot[j] = 1.0 / l(j, j);
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = a(i, j) * f.scale[i] * f.scale[j];
      for (std::size_t k = 0; k < j; ++k) s -= l(i, k) * l(j, k);
      l(i, j) = s * f.reciprocal_pivot[j];
    }
  }
  return f;
}

// Solves L Lᵀ y = c in place.
void substitute(const ScaledCholesky& f, std::vector<double>& c) {
  const DenseMatrix& l = f.l;
  const std::size_t n = l.rows();
  for (std::size_t i = 0; i < n; ++i) {
    const double* row = l.row(i);
    double s = c[i];
    for (std::size_t k = 0; k < i; ++k) s -= row[k] * c[k];
    c[i] = s * f.reciprocal_pivot[i];
  }
  for (std::size_t i = n; i-- > 0;) {
    double s = c[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= l(k, i) * c[k];
    c[i] = s * f.reciprocal_pivot[i];
  }
}

}  // namespace

std::optional<std::vector<double>> solve_spd(const DenseMatrix& a, const std::vector<double>& b) {
  const auto f = factor(a);
  if (!f) return std::nullopt;
  std::vector<double> x(b.size());
  for (std::size_t i = 0; i < b.size(); ++i) x[i] = b[i] * f->scale[i];
  substitute(*f, x);
  for (std::size_t i = 0; i < b.size(); ++i) x[i] *= f->scale[i];
  return x;
}

std::optional<DenseMatrix> inverse_spd(const DenseMatrix& a) {
  const auto f = factor(a);
  if (!f) return std::nullopt;
  const std::size_t n = a.rows();
  DenseMatrix inv(n, n);
  std::vector<double> column(n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) column[i] = i == j ? 1.0 : 0.0;
    substitute(*f, column);
    for (std::size_t i = 0; i < n; ++i) inv(i, j) = column[i] * f->scale[i] * f->scale[j];
  }
  // Symmetric by construction up to rounding; made exactly so.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j) {
      const double m = 0.5 * (inv(i, j) + inv(j, i));
      inv(i, j) = m;
      inv(j, i) = m;
    }
  return inv;
}

}  // namespace latfit::measured
