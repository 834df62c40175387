/*
 * Computes all three strains through one template, strain_of, so that plain numbers and dual
 * numbers follow the same formulas. strain_tensor runs it on doubles, while strain_with_jacobian
 * runs it on duals and reads the values and exact derivatives from one evaluation, so a change to
 * a formula reaches both.
 */
#include "strain/strain_tensor.hpp"

#include "strain/dual.hpp"
#include "strain/frame.hpp"

namespace latfit::strain {

namespace {

template <typename T>
Matrix3Of<T> strain_of(const std::array<T, 6>& cell, const std::array<T, 6>& reference,
                       StrainKind kind) {
  const Matrix3Of<T> m = orthogonalisation(cell), m0 = orthogonalisation(reference);
  const Matrix3Of<T> f = multiply(m, inverse(m0));
  Matrix3Of<T> s{};
  // A uniform stretch of 1.01 gives 0.01005 on the Lagrangian diagonal, 0.00985 on the Eulerian
  // and 0.01 on the infinitesimal.
  switch (kind) {
    case StrainKind::lagrangian: {
      const Matrix3Of<T> ftf = multiply(transpose(f), f);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] = 0.5 * (ftf[i][j] - (i == j ? 1.0 : 0.0));
      break;
    }
    case StrainKind::eulerian: {
      const Matrix3Of<T> g = inverse(f);
      const Matrix3Of<T> gtg = multiply(transpose(g), g);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] = 0.5 * ((i == j ? 1.0 : 0.0) - gtg[i][j]);
      break;
    }
    case StrainKind::infinitesimal:
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) s[i][j] = 0.5 * (f[i][j] + f[j][i]) - (i == j ? 1.0 : 0.0);
      break;
  }
  return s;
}

}  // namespace

// Reads the upper triangle alone, so the tensor must be symmetric for nothing to be lost.
Vector6 components_of(const Matrix3& tensor) {
  Vector6 v{};
  for (int k = 0; k < 6; ++k) v[k] = tensor[kComponentRow[k]][kComponentColumn[k]];
  return v;
}

Matrix3 tensor_of(const Vector6& components) {
  Matrix3 t{};
  for (int k = 0; k < 6; ++k) {
    t[kComponentRow[k]][kComponentColumn[k]] = components[k];
    t[kComponentColumn[k]][kComponentRow[k]] = components[k];
  }
  return t;
}

Matrix3 strain_tensor(const Cell& cell, const Cell& reference, StrainKind kind) {
  return strain_of(cell.parameters(), reference.parameters(), kind);
}

StrainWithJacobian strain_with_jacobian(const Cell& cell, const Cell& reference, StrainKind kind) {
  using D = Dual<12>;
  const Vector6 p = cell.parameters(), p0 = reference.parameters();
  std::array<D, 6> x, x0;
  // Derivative slots 0 to 5 belong to the strained cell and 6 to 11 to the reference; the
  // unpacking below relies on this split.
  for (std::size_t i = 0; i < 6; ++i) {
    x[i] = D::variable(p[i], i);
    x0[i] = D::variable(p0[i], 6 + i);
  }
  const Matrix3Of<D> s = strain_of(x, x0, kind);
  StrainWithJacobian r;
  // Rows of both Jacobians are strain components and columns are cell parameters, the layout that
  // J C Jᵀ needs when a cell covariance is propagated.
  for (int k = 0; k < 6; ++k) {
    const D& e = s[kComponentRow[k]][kComponentColumn[k]];
    r.components[k] = e.value;
    for (int i = 0; i < 6; ++i) {
      r.by_cell[k][i] = e.derivative[i];
      r.by_reference[k][i] = e.derivative[6 + i];
    }
  }
  return r;
}

}  // namespace latfit::strain
