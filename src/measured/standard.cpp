/*
 * Supplies a reference material's cell and converts a cell into its reciprocal metric tensor with
 * the derivatives that error propagation needs. The direct metric tensor G is built from the six
 * cell parameters and inverted; each derivative of G is then carried over to the inverse.
 * Parameters that the crystal system ties together are summed first, so one derivative row
 * describes the joint movement.
 */
#include "measured/standard.hpp"

#include <cmath>
#include <numbers>

#include "measured/text_match.hpp"

namespace latfit::measured {

namespace {

using M3 = std::array<std::array<double, 3>, 3>;

// The adjugate (transposed cofactors) divided by the determinant; m must not be singular.
M3 inverse3(const M3& m) {
  M3 r{};
  r[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  r[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
  r[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
  r[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  r[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
  r[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
  r[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  r[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
  r[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
  // First row of m times first column of the adjugate, so this must precede the division below.
  const double det = m[0][0] * r[0][0] + m[0][1] * r[1][0] + m[0][2] * r[2][0];
  for (auto& row : r)
    for (double& x : row) x /= det;
  return r;
}

M3 product(const M3& a, const M3& b) {
  M3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// Order 11, 22, 33, 12, 13, 23; off-diagonal terms are taken once, not doubled.
std::array<double, 6> elements(const M3& m) {
  return {m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]};
}

// Which parameters move with each one: the system's ties (b, c with a; β, γ with α).
std::array<std::array<bool, 6>, 6> moves_with(int system) {
  // Row q marks what moves when parameter q does: for system 9, row 0 is a, b and c.
  std::array<std::array<bool, 6>, 6> m{};
  for (std::size_t p = 0; p < 6; ++p) m[p][p] = true;
  if (system == 6 || system == 7) m[0][1] = true;
  if (system == 8 || system == 9) m[0][1] = m[0][2] = true;
  if (system == 8) m[3][4] = m[3][5] = true;
  return m;
}

}  // namespace

std::optional<Standard> named_standard(std::string_view name) {
  if (!equal_ignoring_case(name, "si-640c")) return std::nullopt;
  Standard s;
  s.name = "si-640c";
  s.system = 9;
  s.cell = {5.4311946, 5.4311946, 5.4311946, 90.0, 90.0, 90.0};
  // Only a carries an uncertainty, because b and c follow it through the ties of system 9.
  s.uncertainty = {0.0000046, 0, 0, 0, 0, 0};
  s.certificate_temperature = 295.65;
  s.source = "NIST SRM 640c certificate: a = 5.4311946 A, u = 0.0000046 A (k = 1), 22.5 C";
  return s;
}

StandardTensor standard_tensor(const Standard& standard) {
  const auto& p = standard.cell;
  constexpr double rad = std::numbers::pi / 180.0;
  const double a = p[0], b = p[1], c = p[2];
  const double ca = std::cos(p[3] * rad), cb = std::cos(p[4] * rad), cg = std::cos(p[5] * rad);
  const double sa = std::sin(p[3] * rad), sb = std::sin(p[4] * rad), sg = std::sin(p[5] * rad);
  const M3 G = {{{a * a, a * b * cg, a * c * cb},
                 {a * b * cg, b * b, b * c * ca},
                 {a * c * cb, b * c * ca, c * c}}};
  const M3 g = inverse3(G);
  // dG/dp for each parameter alone.
  std::array<M3, 6> dG{};
  dG[0] = {{{2 * a, b * cg, c * cb}, {b * cg, 0, 0}, {c * cb, 0, 0}}};
  dG[1] = {{{0, a * cg, 0}, {a * cg, 2 * b, c * ca}, {0, c * ca, 0}}};
  dG[2] = {{{0, 0, a * cb}, {0, 0, b * ca}, {a * cb, b * ca, 2 * c}}};
  // The angles are in degrees, so the chain rule leaves a factor rad in each angle derivative.
  dG[3] = {{{0, 0, 0}, {0, 0, -b * c * sa * rad}, {0, -b * c * sa * rad, 0}}};
  dG[4] = {{{0, 0, -a * c * sb * rad}, {0, 0, 0}, {-a * c * sb * rad, 0, 0}}};
  dG[5] = {{{0, -a * b * sg * rad, 0}, {-a * b * sg * rad, 0, 0}, {0, 0, 0}}};
  StandardTensor out;
  out.tensor = elements(g);
  const auto ties = moves_with(standard.system);
  for (std::size_t q = 0; q < 6; ++q) {
    M3 total{};
    for (std::size_t r = 0; r < 6; ++r)
      if (ties[q][r])
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) total[i][j] += dG[r][i][j];
    // d(G⁻¹) = −G⁻¹ dG G⁻¹.
    const M3 d = product(product(g, total), g);
    // The minus sign is applied on output. For a cubic cell with a = 2, g is 0.25 and the tied dG
    // is 4 on the diagonal, so d is 0.25 and the stored derivative -0.25, which is -2/a³.
    const auto e = elements(d);
    for (std::size_t k = 0; k < 6; ++k) out.d_tensor_d_cell[q][k] = -e[k];
  }
  return out;
}

}  // namespace latfit::measured
