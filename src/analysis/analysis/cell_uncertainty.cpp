/*
 * Turns the six reciprocal tensor elements and their covariance into a direct and a reciprocal
 * cell with standard uncertainties. The tensor is checked, then inverted, and both metrics take
 * the same path: linearise gives the seven figures with their derivatives, and bind imposes the
 * ties and fixed angles of the crystal system and propagates the covariance when there is one.
 * Both cells are differentiated by the same six elements, so one input covariance serves both. If
 * any figure comes out non-finite, both cells are replaced by NaN cells that keep their
 * constraints.
 */
#include "analysis/cell_uncertainty.hpp"

#include <cmath>  // for sqrt, acos, isfinite
#include <limits>
#include <numbers>

namespace latfit::analysis {
namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Jacobian = std::array<std::array<double, 6>, cell_parameter_count>;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double degrees_per_radian = 180.0 / std::numbers::pi;

// Element k of p = (g11 g22 g33 g12 g13 g23) sits at (row[k], column[k]) and its mirror.
constexpr std::array<std::size_t, 6> row{0, 1, 2, 0, 0, 1};
// For example, k = 4 is g13, at (0, 2) and mirrored at (2, 0).
constexpr std::array<std::size_t, 6> column{0, 1, 2, 1, 2, 2};
// The axes each angle lies between: α (b, c), β (a, c), γ (a, b).
constexpr std::array<std::size_t, 3> first_axis{1, 0, 0};
constexpr std::array<std::size_t, 3> second_axis{2, 2, 1};

std::size_t index(CellParameter p) {
  return static_cast<std::size_t>(p);
}

Matrix3 symmetric(const std::array<double, 6>& p) {
  Matrix3 m{};
  for (std::size_t k = 0; k < 6; ++k) m[row[k]][column[k]] = m[column[k]][row[k]] = p[k];
  return m;
}

double determinant(const Matrix3& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
         m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// By cofactors, so that elements tied by the crystal system give bitwise equal results.
Matrix3 inverse(const Matrix3& m, double det) {
  Matrix3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) {
      // The cyclic indices carry the cofactor's sign, so no (-1)^(i+j) appears: r[0][1] takes rows
      // 2, 0 and columns 1, 2, giving m21 m02 - m22 m01. Rows follow j and columns follow i, which
      // supplies the transpose.
      const std::size_t i1 = (j + 1) % 3, i2 = (j + 2) % 3;
      const std::size_t j1 = (i + 1) % 3, j2 = (i + 2) % 3;
      r[i][j] = (m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1]) / det;
    }
  return r;
}

Matrix3 product(const Matrix3& x, const Matrix3& y) {
  Matrix3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += x[i][k] * y[k][j];
  return r;
}

double trace_of_product(const Matrix3& x, const Matrix3& y) {
  double t = 0.0;
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) t += x[i][j] * y[j][i];
  return t;
}

// Sylvester's criterion on the leading minors.
bool positive_definite(const Matrix3& m) {
  // A NaN fails every one of these comparisons, so an overflow that ends in inf - inf is rejected
  // too.
  return m[0][0] > 0.0 && m[0][0] * m[1][1] - m[0][1] * m[1][0] > 0.0 && determinant(m) > 0.0;
}

// Rows follow CellParameter and columns the tensor elements; angles and their derivatives are in
// degrees.
struct LinearisedCell {
  std::array<double, cell_parameter_count> value{};
  Jacobian jacobian{};  // ∂value / ∂p
};

// The cell of metric m (G or g*) and its derivatives, given m⁻¹ and dm/dp_k for each k.
LinearisedCell linearise(const Matrix3& m, const Matrix3& m_inverse,
                         const std::array<Matrix3, 6>& dm) {
  LinearisedCell cell;
  auto& v = cell.value;
  auto& jac = cell.jacobian;
  for (std::size_t i = 0; i < 3; ++i) {
    v[i] = std::sqrt(m[i][i]);
    // From d√m = dm / (2√m): a diagonal element of 25 gives a length of 5, and a unit change in it
    // moves the length by 0.1.
    for (std::size_t k = 0; k < 6; ++k) jac[i][k] = dm[k][i][i] / (2.0 * v[i]);
  }
  for (std::size_t n = 0; n < 3; ++n) {
    const std::size_t i = first_axis[n], j = second_axis[n];
    const double lengths = v[i] * v[j];
    // With two edges of 3 and m[i][j] = -4.5 the cosine is -4.5 / 9 = -0.5, hence 120°.
    const double cosine = m[i][j] / lengths;
    // Positive definiteness keeps |cosine| below 1 up to rounding. Should rounding reach or pass
    // 1, the division by sine below gives a non-finite derivative, which the final check can
    // catch.
    const double sine = std::sqrt(1.0 - cosine * cosine);
    v[3 + n] = std::acos(cosine) * degrees_per_radian;
    for (std::size_t k = 0; k < 6; ++k) {
      const double d_cosine =
          dm[k][i][j] / lengths - cosine * (jac[i][k] / v[i] + jac[j][k] / v[j]);
      // The lengths' derivatives used here must already be filled in, so the loop over the edges
      // comes first.
      jac[3 + n][k] = -d_cosine / sine * degrees_per_radian;
    }
  }
  v[6] = std::sqrt(determinant(m));
  for (std::size_t k = 0; k < 6; ++k) jac[6][k] = 0.5 * v[6] * trace_of_product(m_inverse, dm[k]);
  return cell;
}

// How the crystal system binds each of the seven: a governor and, when fixed, the value.
struct Binding {
  Constraint constraint = Constraint::free;
  CellParameter governor = CellParameter::a;
  double fixed_value = 0.0;
};

// Gives the same ties for both cells; only the hexagonal gamma depends on `reciprocal`. The volume
// is never tied or fixed, so it stays free in each system.
std::array<Binding, cell_parameter_count> bindings(CrystalSystem system, bool reciprocal) {
  std::array<Binding, cell_parameter_count> binding{};
  // Each parameter starts free and governs itself, so bind can read through the governor without a
  // special case.
  for (std::size_t p = 0; p < cell_parameter_count; ++p) binding[p].governor = CellParameter{p};
  const auto fix = [&binding](CellParameter p, double degrees) {
    binding[index(p)] = {Constraint::fixed, p, degrees};
  };
  const auto tie = [&binding](CellParameter p, CellParameter governor) {
    binding[index(p)] = {Constraint::tied, governor, 0.0};
  };
  const auto right_angles = [&fix] {
    for (const CellParameter p : {CellParameter::alpha, CellParameter::beta, CellParameter::gamma})
      fix(p, 90.0);
  };
  using enum CellParameter;
  switch (system) {
    case CrystalSystem::triclinic:
      break;
    case CrystalSystem::monoclinic_c:
      fix(alpha, 90.0);
      fix(beta, 90.0);
      break;
    case CrystalSystem::monoclinic_b:
      fix(alpha, 90.0);
      fix(gamma, 90.0);
      break;
    case CrystalSystem::monoclinic_a:
      fix(beta, 90.0);
      fix(gamma, 90.0);
      break;
    case CrystalSystem::orthorhombic:
      right_angles();
      break;
    case CrystalSystem::tetragonal:
      tie(b, a);
      right_angles();
      break;
    case CrystalSystem::hexagonal:
      tie(b, a);
      right_angles();
      // Must follow right_angles(), which has just fixed gamma at 90°.
      fix(gamma, reciprocal ? 60.0 : 120.0);
      break;
    case CrystalSystem::rhombohedral:
      tie(b, a);
      tie(c, a);
      tie(beta, alpha);
      tie(gamma, alpha);
      break;
    case CrystalSystem::cubic:
      tie(b, a);
      tie(c, a);
      right_angles();
      break;
  }
  return binding;
}

// The cell without numbers: NaN wherever a figure would stand.
CellWithUncertainty not_finite_cell(CrystalSystem system, bool reciprocal, bool has_su) {
  CellWithUncertainty cell;
  const auto binding = bindings(system, reciprocal);
  for (std::size_t p = 0; p < cell_parameter_count; ++p) {
    CellValue& out = cell.parameter[p];
    // Even fixed angles become NaN here, but their constraint is kept and they still get no s.u.
    out = {nan, std::nullopt, binding[p].constraint, binding[p].governor};
    if (has_su && binding[p].constraint != Constraint::fixed) out.su = nan;
  }
  if (has_su) {
    Matrix7 covariance;
    for (auto& r : covariance) r.fill(nan);
    cell.covariance = covariance;
  }
  return cell;
}

// J C Jᵀ plus u uᵀ for the wavelength, with u ∝ ∂ value / ∂ ln λ.
Matrix7 propagate(const LinearisedCell& cell, const Matrix6& c, double wavelength_scale) {
  std::array<std::array<double, 6>, cell_parameter_count> jc{};
  for (std::size_t p = 0; p < cell_parameter_count; ++p)
    for (std::size_t l = 0; l < 6; ++l)
      for (std::size_t k = 0; k < 6; ++k) jc[p][l] += cell.jacobian[p][k] * c[k][l];
  std::array<double, cell_parameter_count> u{};
  // The reciprocal lengths and volume change with the opposite sign, but all of them together, so
  // u uᵀ is the same and one form serves both cells. With a scale of 1e-5, a = 5 gives 5e-5 and V
  // = 125 gives 3.75e-3; the angles keep u = 0.
  for (std::size_t i = 0; i < 3; ++i) u[i] = wavelength_scale * cell.value[i];
  u[6] = 3.0 * wavelength_scale * cell.value[6];
  Matrix7 result{};
  for (std::size_t p = 0; p < cell_parameter_count; ++p)
    for (std::size_t q = p; q < cell_parameter_count; ++q) {
      double s = u[p] * u[q];
      for (std::size_t l = 0; l < 6; ++l) s += jc[p][l] * cell.jacobian[q][l];
      result[p][q] = result[q][p] = s;
    }
  return result;
}

CellWithUncertainty bind(const LinearisedCell& cell, CrystalSystem system, bool reciprocal,
                         const std::optional<Matrix6>& tensor_covariance, double wavelength_scale) {
  const auto binding = bindings(system, reciprocal);
  std::optional<Matrix7> covariance;
  if (tensor_covariance) covariance = propagate(cell, *tensor_covariance, wavelength_scale);

  CellWithUncertainty out;
  for (std::size_t p = 0; p < cell_parameter_count; ++p) {
    const Binding& b = binding[p];
    const std::size_t g = index(b.governor);
    CellValue& value = out.parameter[p];
    value.constraint = b.constraint;
    value.governor = b.governor;
    // A tied figure takes its governor's value itself, so the two are bitwise equal whatever
    // rounding its own element had.
    value.value = b.constraint == Constraint::fixed ? b.fixed_value : cell.value[g];
    if (!covariance) continue;
    Matrix7& v = *covariance;
    // A governor is free and stored before what it governs: its row is final when copied.
    for (std::size_t q = 0; q < cell_parameter_count; ++q) {
      // The copy is made in place. For b tied to a, q = 0 sets v[1][0] and v[0][1] to var a, and q
      // = 1 then copies that into v[1][1]. This relies on the governor's index being the lower
      // one. For a free parameter the copy changes nothing, and a fixed one also clears its column
      // in the rows already done.
      v[p][q] = b.constraint == Constraint::fixed ? 0.0 : v[g][q];
      v[q][p] = b.constraint == Constraint::fixed ? 0.0 : v[q][g];
    }
    // Read only after the row and column are settled, so a tied figure gets its governor's s.u.
    if (b.constraint != Constraint::fixed) value.su = std::sqrt(v[p][p]);
  }
  out.covariance = covariance;
  return out;
}

bool finite(const CellWithUncertainty& cell) {
  for (const CellValue& v : cell.parameter)
    if (!std::isfinite(v.value) || (v.su && !std::isfinite(*v.su))) return false;
  if (cell.covariance)
    for (const auto& r : *cell.covariance)
      for (const double x : r)
        if (!std::isfinite(x)) return false;
  return true;
}

template <typename Array>
bool all_finite(const Array& values) {
  for (const double x : values)
    if (!std::isfinite(x)) return false;
  return true;
}

}  // namespace

CellUncertainty propagate_cell_uncertainty(const RefinedTensor& refined) {
  const bool has_su = refined.degrees_of_freedom > 0;
  CellUncertainty result;
  result.wavelength_term = !has_su                           ? WavelengthTerm::not_applicable
                           : refined.cards_carry_wavelengths ? WavelengthTerm::left_out
                                                             : WavelengthTerm::added;
  // The ratio is formed only when it is used, so an unset wavelength does no harm otherwise. When
  // it is used, a zero wavelength gives NaN or infinity and is refused below.
  const double wavelength_scale = result.wavelength_term == WavelengthTerm::added
                                      ? refined.wavelength_sigma / refined.wavelength
                                      : 0.0;
  // Replaces both cells together but leaves wavelength_term as already decided.
  const auto not_finite = [&] {
    result.direct = not_finite_cell(refined.system, false, has_su);
    result.reciprocal = not_finite_cell(refined.system, true, has_su);
    result.finite = false;
    return result;
  };

  bool inputs_finite = all_finite(refined.reciprocal_tensor) && std::isfinite(wavelength_scale);
  // Without degrees of freedom the covariance is not used, so its contents cannot spoil the
  // result.
  if (has_su)
    for (const auto& r : refined.covariance) inputs_finite = inputs_finite && all_finite(r);
  const Matrix3 g = symmetric(refined.reciprocal_tensor);
  // Must come before the inversion, which divides by the determinant, and before the square roots
  // of the diagonal.
  if (!inputs_finite || !positive_definite(g)) return not_finite();

  const Matrix3 direct_metric = inverse(g, determinant(g));
  std::array<Matrix3, 6> dg{}, d_direct{};
  for (std::size_t k = 0; k < 6; ++k) {
    // For k = 3 this sets both (0, 1) and (1, 0), since one parameter stands for both places; for
    // k < 3 the two places coincide.
    dg[k][row[k]][column[k]] = dg[k][column[k]][row[k]] = 1.0;
    d_direct[k] = product(product(direct_metric, dg[k]), direct_metric);
    for (auto& r : d_direct[k])
      for (double& x : r) x = -x;
  }

  std::optional<Matrix6> covariance;
  if (has_su) covariance = refined.covariance;
  result.direct = bind(linearise(direct_metric, g, d_direct), refined.system, false, covariance,
                       wavelength_scale);
  // The metrics swap roles: g is now the metric, the direct one its inverse, and dg is used as it
  // stands because the parameters are g's own elements.
  result.reciprocal =
      bind(linearise(g, direct_metric, dg), refined.system, true, covariance, wavelength_scale);
  // Finite inputs can still overflow on the way, and a failure in one cell discards the other as
  // well.
  if (!finite(result.direct) || !finite(result.reciprocal)) return not_finite();
  return result;
}

// Reads the same table as the propagation, so the constraints reported here agree with those in
// the direct cell's values.
std::array<Constraint, cell_parameter_count> direct_constraints(CrystalSystem system) {
  std::array<Constraint, cell_parameter_count> constraint{};
  const auto binding = bindings(system, false);
  for (std::size_t p = 0; p < cell_parameter_count; ++p) constraint[p] = binding[p].constraint;
  return constraint;
}

}  // namespace latfit::analysis
