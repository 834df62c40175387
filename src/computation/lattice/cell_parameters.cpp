#include "lattice/cell_parameters.hpp"

#include <cmath>  // for fabs, isfinite

#include "numeric/angles.hpp"

namespace latfit::lattice {

namespace {

// Cosine covariances up to this magnitude are taken as rounding noise.
constexpr float kNoiseBound = 1.0e-15f;
// A 36-term single-precision sum cannot be trusted below this fraction of the sum of the
// magnitudes of its terms.
constexpr float kSumResolution = 0x1p-17f;

constexpr const char* kTensorEsd[6] = {
    "e.s.d. of tensor element 11", "e.s.d. of tensor element 22", "e.s.d. of tensor element 33",
    "e.s.d. of tensor element 12", "e.s.d. of tensor element 13", "e.s.d. of tensor element 23"};
constexpr const char* kEdge[3] = {"cell edge 1", "cell edge 2", "cell edge 3"};
constexpr const char* kCellEsd[6] = {"e.s.d. of cell edge 1", "e.s.d. of cell edge 2",
                                     "e.s.d. of cell edge 3", "e.s.d. of cosine 12",
                                     "e.s.d. of cosine 13",   "e.s.d. of cosine 23"};
constexpr const char* kAngle[3] = {"cell angle 12", "cell angle 13", "cell angle 23"};

}  // namespace

CellParameters cell_parameters(const std::array<float, 6>& tensor,
                               const numeric::Matrix6& covariance, numeric::Notes& notes) {
  CellParameters out;
  out.tensor = tensor;
  out.tensor_covariance = covariance;
  const std::array<float, 6>& g = tensor;
  const numeric::Matrix6& V = covariance;
  auto& vec = out.cell;
  auto& sigv = out.cell_sigma;
  numeric::Matrix6& vcv = out.covariance;
  numeric::Matrix6& crv = out.correlation;
  for (std::size_t i = 0; i < 6; ++i) {
    out.tensor_correlation(i, i) = 1.0f;
    crv(i, i) = 1.0f;
  }

  for (std::size_t k = 0; k < 6; ++k)
    out.tensor_sigma[k] = numeric::checked_sqrt(V(k, k), notes, kTensorEsd[k]);

  // A zero or undefined e.s.d. keeps the cleared correlations.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) {
      const float p = out.tensor_sigma[j] * out.tensor_sigma[i];
      if (p > 0.0f) out.tensor_correlation(i, j) = V(i, j) / p;
    }

  // deriv(i, n) is the derivative of cell[n] with respect to g[i].
  numeric::Matrix6 deriv;
  for (std::size_t k = 0; k < 3; ++k) {
    vec[k] = numeric::checked_sqrt(g[k], notes, kEdge[k]);
    deriv(k, k) = 0.5f / vec[k];
  }
  constexpr std::size_t kAxisPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (const auto& [I, J] : kAxisPairs) {
    const std::size_t n = I + J + 2;
    vec[n] = g[n] / (vec[J] * vec[I]);
    const float t = vec[n] * -0.5f;
    deriv(I, n) = t / g[I];
    deriv(J, n) = t / g[J];
    deriv(n, n) = 1.0f / (vec[J] * vec[I]);
  }

  // The covariance is deriv' V deriv, each element one running single-precision sum,
  // k outer, l inner. Beside each variance runs the sum of the magnitudes of its terms.
  // Each column of deriv holds one or three elements that are not zero. Where every factor
  // is finite, a zero one makes a term of +0 or -0, and adding that leaves the running sum
  // (which starts at +0) as it was, so only the others are visited, in the same order.
  bool finite = true;
  for (std::size_t k = 0; k < 6; ++k)
    for (std::size_t l = 0; l < 6; ++l)
      finite = finite && std::isfinite(deriv(k, l)) && std::isfinite(V(k, l));
  std::array<std::array<std::size_t, 6>, 6> rows{};  // of each column's elements visited
  std::array<std::size_t, 6> row_count{};
  for (std::size_t c = 0; c < 6; ++c)
    for (std::size_t k = 0; k < 6; ++k)
      if (!finite || deriv(k, c) != 0.0f) rows[c][row_count[c]++] = k;

  std::array<float, 6> magnitude{};
  for (std::size_t I = 0; I < 6; ++I)
    for (std::size_t J = I; J < 6; ++J) {
      float sum = 0.0f;
      float sum_of_magnitudes = 0.0f;
      for (std::size_t a = 0; a < row_count[I]; ++a) {
        const std::size_t k = rows[I][a];
        for (std::size_t b = 0; b < row_count[J]; ++b) {
          const std::size_t l = rows[J][b];
          const float term = (deriv(l, J) * deriv(k, I)) * V(k, l);
          sum += term;
          if (I == J) sum_of_magnitudes += std::fabs(term);
        }
      }
      vcv(I, J) = sum;
      vcv(J, I) = sum;
      if (I == J) magnitude[I] = sum_of_magnitudes;
    }

  // Written as a failed "greater than" so that an undefined value is cleaned too.
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 3; j < 6; ++j)
      if (!(std::fabs(vcv(i, j)) > kNoiseBound)) {
        vcv(i, j) = 0.0f;
        vcv(j, i) = 0.0f;
      }

  // A cosine fixed by symmetry (120 degrees in a hexagonal direct cell) has a variance that is
  // zero but comes out of the sum as cancellation noise, in A**2 units far above the bound
  // above. A negative remainder within the resolution of its sum is that noise.
  for (std::size_t p = 3; p < 6; ++p) {
    const float v = vcv(p, p);
    if (v < 0.0f && std::fabs(v) <= magnitude[p] * kSumResolution) vcv(p, p) = 0.0f;
  }

  for (std::size_t p = 0; p < 6; ++p)
    sigv[p] = numeric::checked_sqrt(vcv(p, p), notes, kCellEsd[p]);

  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) {
      const float p = sigv[j] * sigv[i];
      if (p > 0.0f) crv(i, j) = vcv(i, j) / p;
    }

  // The e.s.d. of an angle is that of its cosine over the sine of the angle.
  for (std::size_t m = 3; m < 6; ++m) {
    const float t = numeric::checked_acos(vec[m], notes, kAngle[m - 3]);
    vec[m + 3] = t * numeric::kDegreesPerRadian;
    const float sin_t = numeric::sin_rounded(t);
    sigv[m + 3] = numeric::kDegreesPerRadian * sigv[m] / sin_t;
  }
  out.notes_end = notes.size();
  return out;
}

}  // namespace latfit::lattice
