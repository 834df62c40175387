/*
 * Lists the Q values of the distinct lines a reciprocal tensor gives up to a limit, in ascending
 * order. The direct tensor bounds the indices, half of that box is walked, the centring drops
 * absent reflections, and sorting lets near-equal values merge. No value means the input was not
 * finite or the box too large, while an empty list means no line.
 */
#include "analysis/calculated_lines.hpp"

#include <algorithm>  // for sort
#include <cmath>      // for sqrt, floor, isfinite

#include "analysis/direct_lattice.hpp"

namespace latfit::analysis {

namespace {

// Upper limit on the index triples walked in one call.
constexpr double kMaxTriples = 2e7;

// Holds for negative n too: -3 % 2 is -1, which is not 0.
bool even(int n) {
  return n % 2 == 0;
}

}  // namespace

std::optional<Centring> centring_from_letter(char letter) {
  switch (letter) {
    case 'P':
      return Centring::P;
    case 'A':
      return Centring::A;
    case 'B':
      return Centring::B;
    case 'C':
      return Centring::C;
    case 'I':
      return Centring::I;
    case 'F':
      return Centring::F;
    case 'R':
      return Centring::R;
    default:
      return std::nullopt;
  }
}

// Only R is tied to a system, ISYM 7.
bool centring_fits(Centring centring, int isym) {
  return centring != Centring::R || isym == 7;
}

bool reflection_allowed(Centring centring, int h, int k, int l) {
  switch (centring) {
    case Centring::P:
      return true;
    case Centring::A:
      return even(k + l);
    case Centring::B:
      return even(h + l);
    case Centring::C:
      return even(h + k);
    case Centring::I:
      return even(h + k + l);
    case Centring::F:
      return even(h + k) && even(h + l);
    // These two sums force k + l to be even as well: 1 1 1 passes, 1 1 0 does not.
    case Centring::R:
      return (-h + k + l) % 3 == 0;
  }
  return false;
}

std::optional<std::vector<double>> calculated_lines(const std::array<double, 6>& g, double q_max,
                                                    Centring centring) {
  const std::array<double, 6> big = direct_tensor(g);
  if (!std::isfinite(big[0]) || !std::isfinite(q_max)) return std::nullopt;
  std::vector<double> lines;
  if (q_max <= 0) return lines;
  // The small margin keeps a line lying right at q_max from being lost to rounding.
  const double limit = q_max * (1 + kLineMergeTolerance);
  const double root = std::sqrt(limit);
  const double hb = std::floor(std::sqrt(big[0]) * root);
  const double kb = std::floor(std::sqrt(big[1]) * root);
  // With bounds 2, 2, 2 the count is 3 * 5 * 5 = 75. The negated test also turns away a NaN bound.
  const double lb = std::floor(std::sqrt(big[2]) * root);
  // Checked before any conversion to int; half the box is searched (Q(-h) = Q(h)).
  if (!((hb + 1) * (2 * kb + 1) * (2 * lb + 1) <= kMaxTriples)) return std::nullopt;
  const int hmax = static_cast<int>(hb), kmax = static_cast<int>(kb), lmax = static_cast<int>(lb);

  const double g11 = g[0], g22 = g[1], g33 = g[2], g12 = g[3], g13 = g[4], g23 = g[5];
  std::vector<double> q;
  for (int h = 0; h <= hmax; ++h)
    for (int k = -kmax; k <= kmax; ++k)
      for (int l = -lmax; l <= lmax; ++l) {
        // For h = 0 this keeps 0 1 -1 and skips its opposite 0 -1 1.
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;  // one of each ±hkl, no 000
        if (!reflection_allowed(centring, h, k, l)) continue;
        const double x = h, y = k, z = l;
        const double v =
            g11 * x * x + g22 * y * y + g33 * z * z + 2 * (g12 * x * y + g13 * x * z + g23 * y * z);
        if (v <= limit) q.push_back(v);
      }
  // The merge compares only with the last line kept, so it needs ascending order.
  std::sort(q.begin(), q.end());
  // A line is the first Q of its group; later ones within the tolerance of it join it.
  for (const double v : q)
    if (lines.empty() || v - lines.back() > kLineMergeTolerance * v) lines.push_back(v);
  return lines;
}

}  // namespace latfit::analysis
