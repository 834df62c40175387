#include "refine/invert.hpp"

#include <algorithm>  // for find
#include <cstddef>

namespace latfit {

bool invert(std::span<float> w, int n, std::span<const std::int32_t> skip) {
  auto at = [&](int i, int j) -> float& {
    return w[static_cast<std::size_t>((i - 1) + n * (j - 1))];
  };
  auto skipped = [&](int k) { return std::find(skip.begin(), skip.end(), k) != skip.end(); };

  // Every update is one product and one difference in single precision; the reciprocal of
  // the pivot is the only division.
  for (int k = 1; k <= n; ++k) {
    if (skipped(k)) continue;
    const float p = at(k, k);
    if (p == 0.0f) return false;
    const float r = 1.0f / p;
    for (int j = 1; j <= 2 * n; ++j) at(k, j) = r * at(k, j);
    // Row k stays fixed while the others are cleared, so the visiting order is immaterial;
    // it runs k+1 .. n, 1 .. k-1.
    for (int step = 1; step < n; ++step) {
      const int i = (k - 1 + step) % n + 1;
      if (skipped(i)) continue;
      const float f = at(i, k);
      for (int j = 1; j <= 2 * n; ++j) at(i, j) = at(i, j) - f * at(k, j);
    }
  }
  return true;
}

}  // namespace latfit
