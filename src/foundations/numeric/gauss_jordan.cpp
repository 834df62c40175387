#include "numeric/gauss_jordan.hpp"

namespace latfit::numeric {

template <std::size_t N>
bool invert_beside_identity(Matrix<N, 2 * N>& work, const std::array<bool, N>& passed_over) {
  // Every update is one product and one difference in single precision; the reciprocal of
  // the pivot is the only division.
  for (std::size_t k = 0; k < N; ++k) {
    if (passed_over[k]) continue;
    const float p = work(k, k);
    if (p == 0.0f) return false;
    const float r = 1.0f / p;
    for (std::size_t j = 0; j < 2 * N; ++j) work(k, j) = r * work(k, j);
    // Row k stays fixed while the others are cleared, so the visiting order is immaterial;
    // it runs k+1 .. n-1, 0 .. k-1.
    for (std::size_t step = 1; step < N; ++step) {
      const std::size_t i = (k + step) % N;
      if (passed_over[i]) continue;
      const float f = work(i, k);
      for (std::size_t j = 0; j < 2 * N; ++j) work(i, j) = work(i, j) - f * work(k, j);
    }
  }
  return true;
}

template bool invert_beside_identity<3>(Matrix<3, 6>&, const std::array<bool, 3>&);
template bool invert_beside_identity<7>(Matrix<7, 14>&, const std::array<bool, 7>&);

}  // namespace latfit::numeric
