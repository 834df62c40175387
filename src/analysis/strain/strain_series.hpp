// The strain of every row of a series of cells against one reference row, its principal
// strains and axes, and their covariance.
//
// Principal axes: the eigenvectors of each row's strain tensor (symmetric_eigen.hpp). The rows
// other than the reference are taken in table order; the first of them labels its axes by
// ascending principal strain, each later row takes the labelling of the permutation that makes
// Σ |v_i(previous) · v_π(i)| largest, so an axis keeps its label where two principal strains
// cross. Each axis's sign makes its dot product with the previous row's positive (on the first
// row, its component largest in size positive). The reference row has zero strain and takes the
// axes of the row after it in that order (before it, when it is the last); a later row whose
// cell equals the reference's keeps the previous row's axes.
// The directions [uvw] are in the reference cell for the Lagrangian and infinitesimal strains,
// in the row's own cell for the Eulerian (the frame each strain is referred to).
//
// Covariance: with s_k = s(p_k, p_r) the six components of row k (r the reference row), and
// A_k = ∂s_k/∂p_k, B_k = ∂s_k/∂p_r,
//   cov(s_k, s_l) = δ_kl A_k C_k A_kᵀ + B_k C_r B_lᵀ      (k, l ≠ r)
// so the reference's error is carried into every row and between rows. The reference row's
// strain is zero by construction, without error. A principal strain λ_i = v_iᵀ E v_i has the
// gradient ∂λ_i/∂E_aa = v_a² and ∂λ_i/∂E_ab = 2 v_a v_b for a < b (one component stands for
// both symmetric places), for a simple eigenvalue; for a repeated one it is that of the
// labelled vector.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "strain/cell.hpp"
#include "strain/crystal_direction.hpp"
#include "strain/strain_tensor.hpp"

namespace latfit::strain {

struct StrainRow {
  Vector6 strain{};     // 11 22 33 12 13 23
  Vector3 principal{};  // by axis label
  std::array<Vector3, 3> axis{};
  std::array<CrystalDirection, 3> direction{};
  double volume = 0.0;
  double volume_variance = 0.0;  // 0 without a covariance
};

using Matrix3x6 = std::array<std::array<double, 6>, 3>;

struct StrainSeries {
  StrainKind kind = StrainKind::lagrangian;
  std::size_t reference = 0;
  std::vector<StrainRow> rows;
  bool has_covariance = false;  // every cell carried one

  // The factors of the covariance (empty without one).
  std::vector<Matrix6> own_covariance;  // A_k C_k A_kᵀ
  std::vector<Matrix6> by_reference;    // B_k
  Matrix6 reference_covariance{};       // C_r
  std::vector<Matrix3x6> principal_gradient;

  // cov(s_k, s_l) and cov(λ_k, λ_l) (3×3, by axis label); zero without a covariance.
  Matrix6 strain_covariance(std::size_t k, std::size_t l) const;
  Matrix3 principal_covariance(std::size_t k, std::size_t l) const;
};

struct StrainSeriesResult {
  std::optional<StrainSeries> series;
  std::string error;  // when empty: names the row (from 1)
};

StrainSeriesResult strain_series(std::span<const CellWithCovariance> cells, std::size_t reference,
                                 StrainKind kind);

}  // namespace latfit::strain
