/*
 * Rotates a working copy towards diagonal form while the same rotations accumulate in v, so that
 * the columns of v end as the eigenvectors of the diagonal entries. Only then are values and
 * vectors sorted, together.
 */
#include "strain/symmetric_eigen.hpp"

#include <algorithm>  // for swap
#include <cmath>

namespace latfit::strain {

SymmetricEigen symmetric_eigen(const Matrix3& matrix) {
  Matrix3 a = matrix;
  Matrix3 v{};
  for (int i = 0; i < 3; ++i) v[i][i] = 1.0;
  for (int sweep = 0; sweep < 64; ++sweep) {
    const double off = a[0][1] * a[0][1] + a[0][2] * a[0][2] + a[1][2] * a[1][2];
    const double diagonal = a[0][0] * a[0][0] + a[1][1] * a[1][1] + a[2][2] * a[2][2];
    // The bound compares squares, so elements count as zero near 1e-18 of the diagonal's size. The
    // sweep limit ends the loop if this is never met.
    if (off == 0.0 || off <= 1e-36 * diagonal) break;
    for (int p = 0; p < 2; ++p)
      for (int q = p + 1; q < 3; ++q) {
        // Also keeps theta from dividing by zero.
        if (a[p][q] == 0.0) continue;
        // The rotation angle from tan 2θ = 2 a_pq / (a_qq − a_pp), the smaller root for t.
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        // Equal diagonal entries give theta = 0 and t = 1, a 45° turn: diagonal 2, 2 with
        // off-diagonal 1 becomes 1 and 3.
        const double t =
            (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; ++k) {  // columns p, q
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        // Works on the columns already rotated; both halves together keep the matrix symmetric.
        for (int k = 0; k < 3; ++k) {  // rows p, q
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        a[p][q] = a[q][p] = 0.0;
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  SymmetricEigen e;
  int order[3] = {0, 1, 2};
  // Sorts indices rather than entries, so each value can still find its column in v.
  std::sort(order, order + 3, [&](int i, int j) { return a[i][i] < a[j][j]; });
  for (int i = 0; i < 3; ++i) {
    e.value[i] = a[order[i]][order[i]];
    for (int k = 0; k < 3; ++k) e.vector[i][k] = v[k][order[i]];
  }
  return e;
}

}  // namespace latfit::strain
