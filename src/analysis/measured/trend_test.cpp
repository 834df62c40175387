#include "measured/trend_test.hpp"

#include <cmath>

#include "numeric/distributions.hpp"

namespace latfit::measured {

namespace {

constexpr double kSignificance = 0.01;

// A x for the first-difference matrix A of Durbin and Watson (tridiagonal: 1, 2, ..., 2, 1 on
// the diagonal, −1 beside it), column by column of X.
DenseMatrix difference_times(const DenseMatrix& x) {
  const std::size_t n = x.rows(), k = x.cols();
  DenseMatrix out(n, k);
  for (std::size_t j = 0; j < k; ++j)
    for (std::size_t i = 0; i < n; ++i) {
      double v = (i == 0 || i + 1 == n ? 1.0 : 2.0) * x(i, j);
      if (i > 0) v -= x(i - 1, j);
      if (i + 1 < n) v -= x(i + 1, j);
      out(i, j) = v;
    }
  return out;
}

// Xᵀ Y and Yᵀ Y in one pass over the rows; both symmetric here (A is), so upper halves.
void cross_products(const DenseMatrix& x, const DenseMatrix& y, DenseMatrix& xty,
                    DenseMatrix& yty) {
  const std::size_t k = x.cols();
  xty = DenseMatrix(k, k);
  yty = DenseMatrix(k, k);
  for (std::size_t i = 0; i < x.rows(); ++i) {
    const double* xi = x.row(i);
    const double* yi = y.row(i);
    for (std::size_t a = 0; a < k; ++a) {
      double* p = xty.row(a);
      double* q = yty.row(a);
      for (std::size_t b = a; b < k; ++b) {
        p[b] += xi[a] * yi[b];
        q[b] += yi[a] * yi[b];
      }
    }
  }
  for (std::size_t a = 0; a < k; ++a)
    for (std::size_t b = 0; b < a; ++b) {
      xty(a, b) = xty(b, a);
      yty(a, b) = yty(b, a);
    }
}

DenseMatrix multiply(const DenseMatrix& a, const DenseMatrix& b) {
  DenseMatrix out(a.rows(), b.cols());
  for (std::size_t i = 0; i < a.rows(); ++i)
    for (std::size_t k = 0; k < a.cols(); ++k)
      for (std::size_t j = 0; j < b.cols(); ++j) out(i, j) += a(i, k) * b(k, j);
  return out;
}

// tr(P Q) without the product.
double trace_of_product(const DenseMatrix& p, const DenseMatrix& q) {
  double t = 0.0;
  for (std::size_t a = 0; a < p.rows(); ++a)
    for (std::size_t b = 0; b < p.cols(); ++b) t += p(a, b) * q(b, a);
  return t;
}

}  // namespace

std::optional<TrendTest> durbin_watson(const std::vector<double>& e, const DenseMatrix& x,
                                       const DenseMatrix& xtx_inverse) {
  const std::size_t n = e.size(), k = x.cols();
  if (n < k + 2) return std::nullopt;
  double num = 0.0, den = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    den += e[i] * e[i];
    if (i > 0) num += (e[i] - e[i - 1]) * (e[i] - e[i - 1]);
  }
  if (!(den > 0.0)) return std::nullopt;
  // With H = X(XᵀX)⁻¹Xᵀ and M = I − H, in O(n k²):
  //   tr MA = tr A − tr((XᵀX)⁻¹ XᵀAX),
  //   tr (MA)² = tr A² − 2 tr((XᵀX)⁻¹ XᵀA²X) + tr(((XᵀX)⁻¹ XᵀAX)²).
  const DenseMatrix ax = difference_times(x);
  DenseMatrix xtax, axtax;  // XᵀAX and XᵀA²X
  cross_products(x, ax, xtax, axtax);
  const DenseMatrix b = multiply(xtx_inverse, xtax);
  const double nd = static_cast<double>(n);
  const double trace_a = 2.0 * (nd - 1.0);
  const double trace_a2 = 6.0 * nd - 8.0;  // Σ diag² + 2 Σ off-diagonal²
  const double p = trace_a - trace_of_product(xtx_inverse, xtax);
  const double q = trace_a2 - 2.0 * trace_of_product(xtx_inverse, axtax) + trace_of_product(b, b);
  const double nu = nd - static_cast<double>(k);
  TrendTest t;
  t.statistic = num / den;
  t.mean = p / nu;
  t.variance = 2.0 * (q - p * t.mean) / (nu * (nu + 2.0));
  t.p_value =
      t.variance > 0.0 ? numeric::normal_cdf((t.statistic - t.mean) / std::sqrt(t.variance)) : 1.0;
  t.significant = t.p_value < kSignificance;
  return t;
}

}  // namespace latfit::measured
