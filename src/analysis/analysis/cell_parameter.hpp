// The direct-cell quantities the analysis reports on, in the order a, b, c, alpha, beta,
// gamma, V.
#pragma once

#include <cstddef>

namespace latfit::analysis {

enum class CellParameter : std::size_t { a, b, c, alpha, beta, gamma, volume };
inline constexpr std::size_t cell_parameter_count = 7;

}  // namespace latfit::analysis
