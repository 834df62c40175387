// The direct and reciprocal cell of a refined reciprocal metric tensor, with standard
// uncertainties propagated in double through the exact first derivatives, linear in the model
// at the final solution.
//
// Metric relations (Giacovazzo, Fundamentals of Crystallography, ch. 2), with g* the reciprocal
// tensor (Q = 1/d² = hᵀ g* h) and G = (g*)⁻¹ the direct one:
//   a = √G11, cos α = G23/(b c), cos β = G13/(a c), cos γ = G12/(a b), V = √det G;
//   a* = √g11, cos α* = g23/(b* c*), ..., V* = √det g* = 1/V.
// Derivatives with respect to the six elements p = (g11 g22 g33 g12 g13 g23), where dg*/dp for
// an off-diagonal element is 1 in both symmetric places:
//   dG = −G (dg*) G                          (derivative of an inverse)
//   dV/V = ½ tr(G⁻¹ dG) = −½ tr(G dg*)        (Jacobi's formula), so ∂V/∂g*ij = −(V/2)·Gij,
//                                             doubled for i ≠ j; likewise ∂V*/∂g*ij = (V*/2)·Gij
//   da = dG11/(2a), d cos α = dG23/(b c) − cos α (db/b + dc/c), dα = −d cos α / sin α.
// The cell's covariance is J C Jᵀ (C the tensor's, J the Jacobian above). An e.s.d. σλ of the
// one wavelength of all reflections scales every length by the same factor (the direct ones as
// λ, the reciprocal ones as 1/λ, the volumes as λ^±3), so it adds the rank-one term u uᵀ with
// u = (σλ/λ)·(a, b, c, 0, 0, 0, 3V): lengths and volume fully correlated, angles untouched.
#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "analysis/cell_parameter.hpp"

namespace latfit::analysis {

// The crystal systems, valued by their ISYM card code.
enum class CrystalSystem : int {
  triclinic = 1,
  monoclinic_c = 2,  // unique axis c: α = β = 90°
  monoclinic_b = 3,  // unique axis b: α = γ = 90°
  monoclinic_a = 4,  // unique axis a: β = γ = 90°
  orthorhombic = 5,
  tetragonal = 6,
  hexagonal = 7,
  rhombohedral = 8,
  cubic = 9,
};

using Matrix6 = std::array<std::array<double, 6>, 6>;
using Matrix7 = std::array<std::array<double, 7>, 7>;

// What the refinement hands over, promoted from its floats.
struct RefinedTensor {
  CrystalSystem system = CrystalSystem::triclinic;
  std::array<double, 6> reciprocal_tensor{};  // g11 g22 g33 g12 g13 g23 (Å⁻²)
  // s²·Inv of the six elements, before any widening for the wavelength. A tied element carries
  // the constraint's full correlation (tetragonal: var g22 = var g11 = cov(g11, g22)); a fixed
  // one has a zero row and column.
  Matrix6 covariance{};
  int degrees_of_freedom = 0;
  double wavelength = 0.0;               // Å
  double wavelength_sigma = 0.0;         // Å
  bool cards_carry_wavelengths = false;  // some reflection card has a wavelength of its own
};

// The seven figures of a cell are indexed by CellParameter; in a reciprocal cell they stand
// for a*, b*, c*, α*, β*, γ*, V*.

enum class Constraint {
  free,
  tied,   // equal to its governing parameter, by value and by s.u. (b = a in tetragonal)
  fixed,  // set by the crystal system (90°, 120°, 60°): the value is exact, without an s.u.
};

struct CellValue {
  double value = 0.0;  // Å, degrees, Å³ (reciprocal: Å⁻¹, degrees, Å⁻³)
  // Empty for a fixed value and for every value when there are no degrees of freedom.
  std::optional<double> su;
  Constraint constraint = Constraint::free;
  CellParameter governor = CellParameter::a;  // the parameter this one is tied to; else itself
};

struct CellWithUncertainty {
  std::array<CellValue, cell_parameter_count> parameter{};
  // Of the seven in storage order, angles in degrees; rows of fixed values are zero, rows of
  // tied values copies of their governor's. Empty when there are no degrees of freedom.
  std::optional<Matrix7> covariance;

  const CellValue& operator[](CellParameter p) const {
    return parameter[static_cast<std::size_t>(p)];
  }
  const CellValue& a() const { return (*this)[CellParameter::a]; }
  const CellValue& b() const { return (*this)[CellParameter::b]; }
  const CellValue& c() const { return (*this)[CellParameter::c]; }
  const CellValue& alpha() const { return (*this)[CellParameter::alpha]; }
  const CellValue& beta() const { return (*this)[CellParameter::beta]; }
  const CellValue& gamma() const { return (*this)[CellParameter::gamma]; }
  const CellValue& volume() const { return (*this)[CellParameter::volume]; }
};

enum class WavelengthTerm {
  added,           // the s.u.s include the common scale σλ/λ (nothing when σλ = 0)
  left_out,        // cards carry their own wavelengths: there is no one scale to widen by
  not_applicable,  // no s.u.s at all (no degrees of freedom)
};

struct CellUncertainty {
  CellWithUncertainty direct;
  CellWithUncertainty reciprocal;
  WavelengthTerm wavelength_term = WavelengthTerm::not_applicable;
  // False when an input that is used is NaN or infinite, the tensor is not positive definite,
  // or a figure overflows: every value, s.u. and covariance element is then NaN (which values
  // have an s.u. still follows the crystal system and the degrees of freedom).
  bool finite = true;
};

CellUncertainty propagate_cell_uncertainty(const RefinedTensor& refined);

// How the crystal system binds each of the seven figures of the direct cell.
std::array<Constraint, cell_parameter_count> direct_constraints(CrystalSystem system);

}  // namespace latfit::analysis
