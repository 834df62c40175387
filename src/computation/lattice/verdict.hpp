// Whether a finished refinement gave a valid cell. A negative variance cannot come from the
// inverse of a positive-definite matrix, so it marks a problem that is numerically singular
// whatever its pivots were.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lattice/cell_parameters.hpp"
#include "lattice/correction_statistics.hpp"
#include "lattice/problem.hpp"
#include "lattice/refinement.hpp"

namespace latfit::lattice {

struct InvalidCell {
  enum class Reason : std::uint8_t { value_not_finite, variance_negative, variance_not_finite };
  Reason reason;
  std::string_view quantity;  // "g11", "the direct cell's edge a", "the correction", ...
};

// Empty when the tensor, the direct cell and the variances of the refined tensor and the
// refined correction are all usable.
std::optional<InvalidCell> judge_cell(const Settings& settings, const Refinement& refinement,
                                      const CorrectionStatistics& correction,
                                      const CellParameters& direct_cell);

// "the refinement gave no valid cell: the variance of g22 is negative"
std::string describe(const InvalidCell& invalid);

}  // namespace latfit::lattice
