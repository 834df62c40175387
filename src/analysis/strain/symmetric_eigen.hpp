// The eigenvalues and orthonormal eigenvectors of a real symmetric 3×3 matrix by the cyclic
// Jacobi method: plane rotations that zero one off-diagonal element at a time, swept until the
// off-diagonal part is below rounding. Robust for equal and near-equal eigenvalues, where the
// vectors of a repeated value are some orthonormal basis of its space.
#pragma once

#include "strain/cell.hpp"

namespace latfit::strain {

struct SymmetricEigen {
  Vector3 value{};                  // ascending
  std::array<Vector3, 3> vector{};  // vector[i] belongs to value[i], a unit vector
};

SymmetricEigen symmetric_eigen(const Matrix3& matrix);

}  // namespace latfit::strain
