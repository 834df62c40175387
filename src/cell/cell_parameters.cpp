#include "cell/cell_parameters.hpp"

#include <cmath>  // for fabs

#include "driver/arithmetic.hpp"

namespace latfit {

namespace {

constexpr float kDegreesPerRadian = 57.29578f;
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

CellParameters cell_parameters(Tencom& tencom, records::Channel& screen) {
  CellParameters cell;
  const auto g = [&](int k) { return tencom.par(k); };
  const auto V = [&](int i, int j) { return tencom.anorm(i, j); };

  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 6; ++j) {
      tencom.anorm(i, 6 + j) = 0.0f;
      cell.crv(i, j) = 0.0f;
    }
    tencom.anorm(i, 6 + i) = 1.0f;
    cell.crv(i, i) = 1.0f;
  }

  for (int k = 1; k <= 6; ++k) cell.sigg(k) = checked_sqrt(V(k, k), screen, kTensorEsd[k - 1]);

  // A zero or undefined e.s.d. keeps the cleared correlations.
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const float p = cell.sigg(j) * cell.sigg(i);
      if (p > 0.0f) tencom.anorm(i, 6 + j) = V(i, j) / p;
    }

  // DERIV(i, n) is the derivative of VEC(n) with respect to g(i).
  tencom.DERIV.fill(0.0f);
  for (int k = 1; k <= 3; ++k) {
    cell.vec(k) = checked_sqrt(g(k), screen, kEdge[k - 1]);
    tencom.deriv(k, k) = 0.5f / cell.vec(k);
  }
  constexpr int kAxisPairs[3][2] = {{1, 2}, {1, 3}, {2, 3}};
  for (const auto& [I, J] : kAxisPairs) {
    const int n = I + J + 1;
    cell.vec(n) = g(n) / (cell.vec(J) * cell.vec(I));
    const float t = cell.vec(n) * -0.5f;
    tencom.deriv(I, n) = t / g(I);
    tencom.deriv(J, n) = t / g(J);
    tencom.deriv(n, n) = 1.0f / (cell.vec(J) * cell.vec(I));
  }

  // VCV = DERIV' V DERIV, each element one running single-precision sum, k outer, l inner.
  // Beside each variance runs the sum of the magnitudes of its terms.
  std::array<float, 6> magnitude{};
  for (int I = 1; I <= 6; ++I)
    for (int J = I; J <= 6; ++J) {
      float sum = 0.0f;
      float sum_of_magnitudes = 0.0f;
      for (int k = 1; k <= 6; ++k)
        for (int l = 1; l <= 6; ++l) {
          const float term = (tencom.deriv(l, J) * tencom.deriv(k, I)) * V(k, l);
          sum += term;
          if (I == J) sum_of_magnitudes += std::fabs(term);
        }
      cell.vcv(I, J) = sum;
      cell.vcv(J, I) = sum;
      if (I == J) magnitude[I - 1] = sum_of_magnitudes;
    }

  // Written as a failed "greater than" so that an undefined value is cleaned too.
  for (int i = 1; i <= 6; ++i)
    for (int j = 4; j <= 6; ++j)
      if (!(std::fabs(cell.vcv(i, j)) > kNoiseBound)) {
        cell.vcv(i, j) = 0.0f;
        cell.vcv(j, i) = 0.0f;
      }

  // A cosine fixed by symmetry (120 degrees in a hexagonal direct cell) has a variance that is
  // zero but comes out of the sum as cancellation noise, in A**2 units far above the bound
  // above. A negative remainder within the resolution of its sum is that noise.
  for (int p = 4; p <= 6; ++p) {
    const float v = cell.vcv(p, p);
    if (v < 0.0f && std::fabs(v) <= magnitude[p - 1] * kSumResolution) cell.vcv(p, p) = 0.0f;
  }

  for (int p = 1; p <= 6; ++p) cell.sigv(p) = checked_sqrt(cell.vcv(p, p), screen, kCellEsd[p - 1]);

  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      const float p = cell.sigv(j) * cell.sigv(i);
      if (p > 0.0f) cell.crv(i, j) = cell.vcv(i, j) / p;
    }

  // The e.s.d. of an angle is that of its cosine over the sine of the angle.
  for (int m = 4; m <= 6; ++m) {
    const float t = checked_acos(cell.vec(m), screen, kAngle[m - 4]);
    cell.vec(m + 3) = t * kDegreesPerRadian;
    const float sin_t = sin_rounded(t);
    cell.sigv(m + 3) = kDegreesPerRadian * cell.sigv(m) / sin_t;
  }
  return cell;
}

}  // namespace latfit
