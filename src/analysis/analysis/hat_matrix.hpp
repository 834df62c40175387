// The hat matrix X (XᵀX)⁻¹ Xᵀ of a small least-squares design, by Householder QR in double.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace latfit::analysis {

// n rows (observations) by p columns (parameters), row by row.
struct DesignMatrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> values;

  double operator()(std::size_t i, std::size_t j) const { return values[i * cols + j]; }
};

struct HatMatrix {
  std::vector<double> leverage;  // the diagonal h_ii, one per row; they sum to p
  // Row i holds (XᵀX)⁻¹ x_i, p values per row: the direction in which leaving observation i
  // out moves the parameters (Δβ = -(XᵀX)⁻¹ x_i r_i / (1 - h_ii)).
  std::vector<double> influence;
};

// Empty when the design has a non-finite entry, fewer rows than columns or no columns, or
// does not have full column rank. Each column is scaled to unit length first (the hat matrix
// does not change), so the rank test compares columns of very different units alike: a
// column whose part outside the span of the earlier ones is below 1e-10 of its length makes
// the design singular.
std::optional<HatMatrix> hat_matrix(const DesignMatrix& design);

}  // namespace latfit::analysis
