// In-place Gauss-Jordan inversion of a matrix held beside an identity block: pivots on the
// diagonal in natural order, no row exchange, only an exactly zero pivot is singular.
#pragma once

#include <cstdint>
#include <span>

namespace latfit {

// `w` is the n x 2n working matrix stored column by column (element (i, j), 1-based, at
// (i - 1) + n * (j - 1)). Indices listed in `skip` (0 entries mean none) take no part.
// Returns false on a zero pivot; w is then incomplete.
bool invert(std::span<float> w, int n, std::span<const std::int32_t> skip);

}  // namespace latfit
