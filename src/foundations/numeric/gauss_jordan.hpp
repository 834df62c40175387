// In-place Gauss-Jordan inversion of a matrix held beside an identity block: pivots on the
// diagonal in natural order, no row exchange, only an exactly zero pivot is singular.
#pragma once

#include <array>
#include <cstddef>

#include "numeric/matrix.hpp"

namespace latfit::numeric {

// `work` holds the n x n matrix in columns 0 .. n-1 and the identity in columns n .. 2n-1,
// which end holding the inverse. Rows and columns marked in `passed_over` take no part.
// Returns false on a zero pivot; `work` is then incomplete.
template <std::size_t N>
bool invert_beside_identity(Matrix<N, 2 * N>& work, const std::array<bool, N>& passed_over);

extern template bool invert_beside_identity<3>(Matrix<3, 6>&, const std::array<bool, 3>&);
extern template bool invert_beside_identity<7>(Matrix<7, 14>&, const std::array<bool, 7>&);

}  // namespace latfit::numeric
