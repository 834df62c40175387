/*
 * Builds the cell of an internal standard and turns it into what the fit uses: the reciprocal
 * tensor and its derivatives by the cell parameters. A standard comes either from its name or from
 * a list of cell values that the crystal system completes. The system code then drives two
 * matching sets of ties, one that fills in dependent values and one that sums their derivatives. A
 * change to either set has to be made in the other, or the derivatives would no longer belong to
 * the cell.
 */
#include "measured/standard.hpp"

#include <algorithm>  // for copy
#include <cmath>
#include <numbers>

#include "analysis/direct_lattice.hpp"
#include "analysis/free_parameters.hpp"
#include "measured/text_match.hpp"

namespace latfit::measured {

namespace {

using M3 = std::array<std::array<double, 3>, 3>;

M3 product(const M3& a, const M3& b) {
  M3 r{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
  return r;
}

// The order g11 g22 g33 g12 g13 g23 is the one StandardTensor promises; only the upper half is
// read, so `m` must be symmetric.
std::array<double, 6> elements(const M3& m) {
  return {m[0][0], m[1][1], m[2][2], m[0][1], m[0][2], m[1][2]};
}

// Which parameters move with each one: the system's ties (b, c with a; β, γ with α).
std::array<std::array<bool, 6>, 6> moves_with(int system) {
  // Row p lists what changes when p does, itself included. The row of a tied parameter holds that
  // parameter alone.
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
  s.uncertainty = {0.0000046, 0, 0, 0, 0, 0};
  // 22.5 °C + 273.15 = 295.65 K.
  s.certificate_temperature = 295.65;
  s.source = "NIST SRM 640c certificate: a = 5.4311946 A, u = 0.0000046 A (k = 1), 22.5 C";
  return s;
}

std::optional<Standard> standard_from_cell(int system, std::span<const double> given) {
  if (system < 1 || system > 9) return std::nullopt;
  // Written as a negated comparison so that NaN is refused too.
  for (const double x : given)
    if (!(x > 0.0) || !std::isfinite(x)) return std::nullopt;
  Standard s;
  s.system = system;
  if (given.size() == 6) {
    std::copy(given.begin(), given.end(), s.cell.begin());
    return s;
  }
  const auto free = analysis::free_cell_parameters(system);
  if (given.size() + 1 != free.size()) return std::nullopt;  // the list ends with the volume
  // The zeros are placeholders for edges, each overwritten by a given value or by a tie below. For
  // system 7 the list {3, 5} sets a and c, then b follows a, which gives 3 3 5 90 90 120.
  s.cell = {0, 0, 0, 90, 90, system == 7 ? 120.0 : 90.0};
  for (std::size_t i = 0; i < given.size(); ++i)
    s.cell[static_cast<std::size_t>(free[i])] = given[i];
  // Tied values follow their governors: b (and c) the edge a, β and γ the angle α.
  if (system >= 6) s.cell[1] = s.cell[0];
  if (system == 8 || system == 9) s.cell[2] = s.cell[0];
  if (system == 8) s.cell[4] = s.cell[5] = s.cell[3];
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
  // The inverse of a symmetric tensor is what turns a reciprocal tensor into its direct one.
  const auto e = analysis::direct_tensor(elements(G));
  const M3 g = {{{e[0], e[3], e[4]}, {e[3], e[1], e[5]}, {e[4], e[5], e[2]}}};
  // dG/dp for each parameter alone.
  std::array<M3, 6> dG{};
  dG[0] = {{{2 * a, b * cg, c * cb}, {b * cg, 0, 0}, {c * cb, 0, 0}}};
  dG[1] = {{{0, a * cg, 0}, {a * cg, 2 * b, c * ca}, {0, c * ca, 0}}};
  dG[2] = {{{0, 0, a * cb}, {0, 0, b * ca}, {a * cb, b * ca, 2 * c}}};
  // The angle derivatives carry the factor `rad` because the cell's angles are in degrees, so the
  // results are per degree.
  dG[3] = {{{0, 0, 0}, {0, 0, -b * c * sa * rad}, {0, -b * c * sa * rad, 0}}};
  dG[4] = {{{0, 0, -a * c * sb * rad}, {0, 0, 0}, {-a * c * sb * rad, 0, 0}}};
  dG[5] = {{{0, -a * b * sg * rad, 0}, {-a * b * sg * rad, 0, 0}, {0, 0, 0}}};
  StandardTensor out;
  out.tensor = elements(g);
  const auto ties = moves_with(standard.system);
  // Chain rule: the derivatives of everything that moves with parameter q are summed before the
  // inverse is differentiated. For a cubic cell with a = 2, G has 4 and g has 0.25 on the
  // diagonal; the sum gives 2a = 4 there, and −0.25 · 4 · 0.25 = −0.25, which is −2/a³.
  for (std::size_t q = 0; q < 6; ++q) {
    M3 total{};
    for (std::size_t r = 0; r < 6; ++r)
      if (ties[q][r])
        for (std::size_t i = 0; i < 3; ++i)
          for (std::size_t j = 0; j < 3; ++j) total[i][j] += dG[r][i][j];
    // d(G⁻¹) = −G⁻¹ dG G⁻¹.
    const M3 d = product(product(g, total), g);
    const auto de = elements(d);
    for (std::size_t k = 0; k < 6; ++k) out.d_tensor_d_cell[q][k] = -de[k];
  }
  return out;
}

}  // namespace latfit::measured
