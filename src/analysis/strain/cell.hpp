// A direct cell in double, with the covariance of its six parameters when the table gave one.
// Edges in Å, angles in degrees; the covariance is in the same units, in the order
// a b c α β γ (an s.u. alone fills the diagonal).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace latfit::strain {

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector6 = std::array<double, 6>;
using Matrix6 = std::array<std::array<double, 6>, 6>;

struct Cell {
  double a = 0.0, b = 0.0, c = 0.0;
  double alpha = 90.0, beta = 90.0, gamma = 90.0;

  Vector6 parameters() const { return {a, b, c, alpha, beta, gamma}; }
  static Cell from_parameters(const Vector6& p) { return {p[0], p[1], p[2], p[3], p[4], p[5]}; }
};

struct CellWithCovariance {
  Cell cell;
  std::optional<Matrix6> covariance;
};

// Why a cell cannot be a lattice: an edge not positive, an angle outside (0°, 180°), angles
// that close no cell (the metric tensor is not positive definite), or a value not finite.
// Empty for a good cell.
std::optional<std::string> cell_fault(const Cell& cell);

// V = abc·√(1 − cos²α − cos²β − cos²γ + 2 cosα cosβ cosγ), with its gradient in the cell's six
// parameters (per degree for the angles).
double cell_volume(const Cell& cell);
Vector6 cell_volume_gradient(const Cell& cell);

}  // namespace latfit::strain
