// The strain of a cell against a reference cell, in the orthogonal frame of frame.hpp. With M₀,
// M the orthogonalisation matrices of the reference and the strained cell, the deformation
// gradient is F = M M₀⁻¹ (it carries a reference vector into the strained one), and
//   Lagrangian (finite, the default)  E = ½ (Fᵀ F − I) = ½ (M₀⁻ᵀ G M₀⁻¹ − I)
//   Eulerian (finite)                 e = ½ (I − F⁻ᵀ F⁻¹) = ½ (I − M⁻ᵀ G₀ M⁻¹)
//   infinitesimal                     ε = ½ (F + Fᵀ) − I
// The Lagrangian strain is referred to the reference cell's frame, the Eulerian to the strained
// cell's; the infinitesimal strain takes both frames as one (the convention fixes the rotation).
// Components are the tensor's (not engineering shears), in the order 11 22 33 12 13 23.
#pragma once

#include "strain/cell.hpp"

namespace latfit::strain {

enum class StrainKind { lagrangian, eulerian, infinitesimal };

Matrix3 strain_tensor(const Cell& cell, const Cell& reference, StrainKind kind);

struct StrainWithJacobian {
  Vector6 components{};    // 11 22 33 12 13 23
  Matrix6 by_cell{};       // ∂components/∂(a b c α β γ) of the strained cell, per degree
  Matrix6 by_reference{};  // likewise of the reference cell
};

StrainWithJacobian strain_with_jacobian(const Cell& cell, const Cell& reference, StrainKind kind);

// The index pairs of the six components.
inline constexpr int kComponentRow[6] = {0, 1, 2, 0, 0, 1};
inline constexpr int kComponentColumn[6] = {0, 1, 2, 1, 2, 2};

Vector6 components_of(const Matrix3& tensor);
Matrix3 tensor_of(const Vector6& components);

}  // namespace latfit::strain
