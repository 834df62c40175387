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

// Whether h is the largest of ±hR, so that each set of equivalents is visited once; most
// reflections are not, and the first larger one ends the test.
bool is_largest(const Miller& h, const std::vector<symmetry::Rotation>& laue) {
  for (const symmetry::Rotation& r : laue)
    if (symmetry::times(h, r) > h) return false;
  return true;
}

int negatives(const Miller& h) {
  return (h[0] < 0) + (h[1] < 0) + (h[2] < 0);
}

// The order of Line::hkl: fewer negative indices first, then the larger (h, k, l).
bool preferred(const Miller& x, const Miller& y) {
  const int nx = negatives(x), ny = negatives(y);
  return nx != ny ? nx < ny : x > y;
}

// The line of h's equivalents: its representative and multiplicity.
Line line_of(const Miller& h, double q, const std::vector<symmetry::Rotation>& laue,
             std::vector<Miller>& orbit) {
  orbit.clear();
  Line line{h, 0, q};
  for (const symmetry::Rotation& r : laue) {
    const Miller e = symmetry::times(h, r);
    if (std::find(orbit.begin(), orbit.end(), e) != orbit.end()) continue;
    orbit.push_back(e);
    if (preferred(e, line.hkl)) line.hkl = e;
  }
  line.multiplicity = static_cast<int>(orbit.size());
  return line;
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
  // The largest of a set is at least its opposite, so h ≥ 0 and half of the h = 0 plane suffice.
  for (int h = 0; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        const Miller hkl = {h, k, l};
        const double q = q_of(g, hkl);
        if (q > limit) continue;
        if (!is_largest(hkl, group.laue_rotations()) || group.is_absent(hkl)) continue;
        lines.push_back(line_of(hkl, q, group.laue_rotations(), orbit));
      }
  std::sort(lines.begin(), lines.end(), [](const Line& x, const Line& y) {
    return x.q != y.q ? x.q < y.q : preferred(x.hkl, y.hkl);
  });
  return lines;
}

}  // namespace latfit::assignment
