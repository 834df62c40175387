#include "assignment/reflection_lines.hpp"

#include <algorithm>  // for sort, find
#include <cmath>      // for sqrt, floor, isfinite

namespace latfit::assignment {

namespace {

constexpr double kMaxTriples = 2e7;
constexpr double kLineTolerance = 1e-6;  // as analysis::kLineMergeTolerance

// The squared direct edges a², b², c² from the inverse of g, or empty when g is not positive
// definite.
std::optional<std::array<double, 3>> squared_edges(const std::array<double, 6>& g) {
  const double g11 = g[0], g22 = g[1], g33 = g[2], g12 = g[3], g13 = g[4], g23 = g[5];
  const double c11 = g22 * g33 - g23 * g23, c22 = g11 * g33 - g13 * g13,
               c33 = g11 * g22 - g12 * g12;
  const double det = g11 * c11 - g12 * (g12 * g33 - g23 * g13) + g13 * (g12 * g23 - g22 * g13);
  if (!(g11 > 0) || !(c33 > 0) || !(det > 0) || !std::isfinite(det)) return std::nullopt;
  return std::array<double, 3>{c11 / det, c22 / det, c33 / det};
}

// Whether h is the largest of ±hR; most reflections are not, and the first larger one ends
// the test.
bool is_representative(const Miller& h, const std::vector<symmetry::Rotation>& laue) {
  for (const symmetry::Rotation& r : laue)
    if (symmetry::times(h, r) > h) return false;
  return true;
}

int multiplicity(const Miller& h, const std::vector<symmetry::Rotation>& laue,
                 std::vector<Miller>& orbit) {
  orbit.clear();
  for (const symmetry::Rotation& r : laue) {
    const Miller e = symmetry::times(h, r);
    if (std::find(orbit.begin(), orbit.end(), e) == orbit.end()) orbit.push_back(e);
  }
  return static_cast<int>(orbit.size());
}

}  // namespace

double q_of(const std::array<double, 6>& g, const Miller& hkl) {
  const double x = hkl[0], y = hkl[1], z = hkl[2];
  return g[0] * x * x + g[1] * y * y + g[2] * z * z +
         2 * (g[3] * x * y + g[4] * x * z + g[5] * y * z);
}

std::optional<std::vector<Line>> generate_lines(const symmetry::SpaceGroup& group,
                                                const std::array<double, 6>& g, double q_max) {
  const auto edges = squared_edges(g);
  if (!edges || !std::isfinite(q_max)) return std::nullopt;
  std::vector<Line> lines;
  if (q_max <= 0) return lines;
  const double limit = q_max * (1 + kLineTolerance);
  const double root = std::sqrt(limit);
  const double hb = std::floor(std::sqrt((*edges)[0]) * root);
  const double kb = std::floor(std::sqrt((*edges)[1]) * root);
  const double lb = std::floor(std::sqrt((*edges)[2]) * root);
  if (!((hb + 1) * (2 * kb + 1) * (2 * lb + 1) <= kMaxTriples)) return std::nullopt;
  const int hmax = static_cast<int>(hb), kmax = static_cast<int>(kb), lmax = static_cast<int>(lb);

  std::vector<Miller> orbit;
  // The representative is at least its negative, so h ≥ 0 and half of the h = 0 plane suffice.
  for (int h = 0; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const Miller hkl = {h, k, l};
        const double q = q_of(g, hkl);
        if (q > limit) continue;
        if (!is_representative(hkl, group.laue_rotations()) || group.is_absent(hkl)) continue;
        lines.push_back({hkl, multiplicity(hkl, group.laue_rotations(), orbit), q});
      }
  std::sort(lines.begin(), lines.end(),
            [](const Line& x, const Line& y) { return x.q != y.q ? x.q < y.q : x.hkl > y.hkl; });
  return lines;
}

}  // namespace latfit::assignment
