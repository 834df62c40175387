/*
 * Builds the strains of a series in passes whose order matters. Rows are first strained and
 * diagonalised independently; the rows other than the reference are then walked in table order,
 * each handing its labelled axes to the next; gradients and directions come last, since they read
 * the final axes. Covariances between rows are not stored but assembled on request from the
 * factors kept in the series.
 */
#include "strain/strain_series.hpp"

#include <algorithm>  // for next_permutation
#include <cmath>

#include "strain/symmetric_eigen.hpp"

namespace latfit::strain {

namespace {

Matrix6 product_abt(const Matrix6& a, const Matrix6& b, const Matrix6& c) {  // A B Cᵀ
  Matrix6 ab{}, r{};
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) ab[i][j] += a[i][k] * b[k][j];
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      for (int k = 0; k < 6; ++k) r[i][j] += ab[i][k] * c[j][k];
  return r;
}

double dot(const Vector3& x, const Vector3& y) {
  return x[0] * y[0] + x[1] * y[1] + x[2] * y[2];
}

// Each row of g, multiplied into a strain's six components, gives v·E·v for that axis. The axis
// (1, 1, 0)/√2 gives 0.5, 0.5, 0, 1, 0, 0, the doubled 12 term standing for both off-diagonal
// places.
Matrix3x6 gradient_of(const std::array<Vector3, 3>& axis) {
  Matrix3x6 g{};
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 6; ++k) {
      const int a = kComponentRow[k], b = kComponentColumn[k];
      g[i][k] = (a == b ? 1.0 : 2.0) * axis[i][a] * axis[i][b];
    }
  return g;
}

}  // namespace

Matrix6 StrainSeries::strain_covariance(std::size_t k, std::size_t l) const {
  // Without a covariance the factor vectors are empty, so this return must come before they are
  // indexed.
  if (!has_covariance || k == reference || l == reference) return Matrix6{};
  // The shared reference term is present for k ≠ l too. Swapping k and l transposes the result, so
  // the argument order matters off the diagonal.
  Matrix6 c = product_abt(by_reference[k], reference_covariance, by_reference[l]);
  if (k == l)
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) c[i][j] += own_covariance[k][i][j];
  return c;
}

// Carries the 6×6 strain covariance through the gradients of both rows: element (i, j) pairs axis
// i of row k with axis j of row l.
Matrix3 StrainSeries::principal_covariance(std::size_t k, std::size_t l) const {
  const Matrix6 c = strain_covariance(k, l);
  const Matrix3x6 &gk = principal_gradient[k], &gl = principal_gradient[l];
  Matrix3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) r[i][j] += gk[i][a] * c[a][b] * gl[j][b];
  return r;
}

StrainSeriesResult strain_series(std::span<const CellWithCovariance> cells, std::size_t reference,
                                 StrainKind kind) {
  StrainSeriesResult result;
  // The index counts from 0 and the message from 1. An empty series also ends here, so a reference
  // row exists from here on.
  if (reference >= cells.size()) {
    result.error = "the reference row " + std::to_string(reference + 1) + " is not in the " +
                   std::to_string(cells.size()) + " rows";
    return result;
  }
  for (std::size_t k = 0; k < cells.size(); ++k)
    if (const auto fault = cell_fault(cells[k].cell)) {
      result.error = "row " + std::to_string(k + 1) + ": " + *fault;
      return result;
    }
  StrainSeries s;
  s.kind = kind;
  s.reference = reference;
  s.has_covariance = true;
  // One row without a covariance switches it off for the whole series, which is what allows the
  // unconditional dereferences below.
  for (const CellWithCovariance& c : cells) s.has_covariance = s.has_covariance && c.covariance;
  const std::size_t n = cells.size();
  s.rows.resize(n);
  s.principal_gradient.resize(n);
  if (s.has_covariance) {
    s.own_covariance.resize(n);
    s.by_reference.resize(n);
    s.reference_covariance = *cells[reference].covariance;
  }
  const Cell& ref = cells[reference].cell;
  std::vector<SymmetricEigen> eigen(n);
  for (std::size_t k = 0; k < n; ++k) {
    StrainRow& row = s.rows[k];
    const Cell& cell = cells[k].cell;
    row.volume = cell_volume(cell);
    if (s.has_covariance) {
      const Vector6 g = cell_volume_gradient(cell);
      for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
          row.volume_variance += g[i] * (*cells[k].covariance)[i][j] * g[j];
    }
    // The skip comes after the volume and its variance, which the reference row needs as well. Its
    // strain, principal strains and covariance factors keep the zeros they were created with.
    if (k == reference) continue;  // zero strain, its axes taken below
    const StrainWithJacobian sj = strain_with_jacobian(cell, ref, kind);
    row.strain = sj.components;
    if (s.has_covariance) {
      s.own_covariance[k] = product_abt(sj.by_cell, *cells[k].covariance, sj.by_cell);
      s.by_reference[k] = sj.by_reference;
    }
    eigen[k] = symmetric_eigen(tensor_of(row.strain));
  }
  // Label the axes along the rows other than the reference.
  std::vector<std::size_t> order;
  for (std::size_t k = 0; k < n; ++k)
    if (k != reference) order.push_back(k);
  // Points into s.rows, which must not be resized while the labelling runs.
  const std::array<Vector3, 3>* previous = nullptr;
  for (const std::size_t k : order) {
    StrainRow& row = s.rows[k];
    // The eigenvectors here would be those of rounding noise, and would pass arbitrary axes on to
    // later rows. The principal strains stay at their initial zero. The first row labelled has no
    // axes to inherit and goes through its eigenvectors.
    if (previous && cells[k].cell.parameters() == ref.parameters()) {  // no axes of its own
      row.strain = Vector6{};                                          // exactly, not to rounding
      row.axis = *previous;
      continue;
    }
    const SymmetricEigen& e = eigen[k];
    std::array<int, 3> pick = {0, 1, 2};
    if (previous) {
      std::array<int, 3> trial = {0, 1, 2};
      // Starting from sorted order visits all six permutations, and −1 lets the first one in. The
      // margin keeps the earlier permutation on a tie. If the previous axes are x, y, z and the
      // eigenvectors come as y, x, z, the identity scores 1 and {1, 0, 2} scores 3, so label 0
      // takes the second eigenvalue and stays on x.
      double best = -1.0;
      do {
        double overlap = 0.0;
        for (int i = 0; i < 3; ++i) overlap += std::fabs(dot((*previous)[i], e.vector[trial[i]]));
        if (overlap > best + 1e-12) {
          best = overlap;
          pick = trial;
        }
      } while (std::next_permutation(trial.begin(), trial.end()));
    }
    for (int i = 0; i < 3; ++i) {
      Vector3 v = e.vector[pick[i]];
      double sign = 1.0;
      if (previous) {
        sign = dot((*previous)[i], v) < 0.0 ? -1.0 : 1.0;
      } else {
        // An eigenvector's sign is arbitrary, so the first row needs a rule of its own. Near ties
        // go to the lower index: (−0.707, 0.707, 0) is flipped to (0.707, −0.707, 0).
        int largest = 0;
        for (int j = 1; j < 3; ++j)
          if (std::fabs(v[j]) > std::fabs(v[largest]) + 1e-12) largest = j;
        sign = v[largest] < 0.0 ? -1.0 : 1.0;
      }
      for (double& x : v) x *= sign;
      row.axis[i] = v;
      row.principal[i] = e.value[pick[i]];
    }
    previous = &row.axis;
  }
  // The reference row's axes are those of its neighbour in the labelling order.
  if (!order.empty()) {
    // With reference 2 of rows 0 to 4 the loop passes 0 and 1 and stops at 3; with reference 4 it
    // runs out at 3.
    std::size_t neighbour = order.front();
    for (const std::size_t k : order)
      if (k > reference) {
        neighbour = k;
        break;
      } else {
        neighbour = k;
      }
    s.rows[reference].axis = s.rows[neighbour].axis;
  } else {
    s.rows[reference].axis = {Vector3{1, 0, 0}, Vector3{0, 1, 0}, Vector3{0, 0, 1}};
  }
  for (std::size_t k = 0; k < n; ++k) {
    StrainRow& row = s.rows[k];
    s.principal_gradient[k] = gradient_of(row.axis);
    const Cell& frame_cell = kind == StrainKind::eulerian ? cells[k].cell : ref;
    for (int i = 0; i < 3; ++i) row.direction[i] = nearest_direction(row.axis[i], frame_cell);
  }
  result.series = std::move(s);
  return result;
}

}  // namespace latfit::strain
