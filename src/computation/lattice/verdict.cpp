/*
 * Searches a finished refinement for the first number that makes its cell unusable, and words that
 * finding as a message. Values are tested before variances, so a bad tensor element is reported
 * ahead of any bad variance. An empty result means that no test failed.
 */
#include "lattice/verdict.hpp"

#include <cmath>  // for isfinite

namespace latfit::lattice {

namespace {

constexpr std::string_view kElement[6] = {"g11", "g22", "g33", "g12", "g13", "g23"};
constexpr std::string_view kCell[9] = {"a",         "b",     "c",    "cos gamma", "cos beta",
                                       "cos alpha", "gamma", "beta", "alpha"};

// The finiteness test must come first: a NaN compares false with 0 and would pass the sign test
// alone. A variance of exactly 0 is accepted.
std::optional<InvalidCell> judge_variance(float v, std::string_view quantity) {
  if (!std::isfinite(v)) return InvalidCell{InvalidCell::Reason::variance_not_finite, quantity};
  if (v < 0.0f) return InvalidCell{InvalidCell::Reason::variance_negative, quantity};
  return std::nullopt;
}

}  // namespace

std::optional<InvalidCell> judge_cell(const Settings& settings, const Refinement& refinement,
                                      const CorrectionStatistics& correction,
                                      const CellParameters& direct_cell) {
  using Reason = InvalidCell::Reason;
  for (std::size_t k = 0; k < 6; ++k)
    if (!std::isfinite(refinement.reciprocal_tensor[k]))
      return InvalidCell{Reason::value_not_finite, kElement[k]};
  // The index picks both the value and its name, so kCell has to keep the order of
  // direct_cell.cell.
  for (std::size_t k = 0; k < 9; ++k)
    if (!std::isfinite(direct_cell.cell[k])) return InvalidCell{Reason::value_not_finite, kCell[k]};
  for (std::size_t k = 0; k < 6; ++k)
    if (auto invalid = judge_variance(correction.covariance(k, k), kElement[k])) return invalid;
  // The correction sits at index 6, after the six tensor elements. With ICORR at 0 its variance is
  // not looked at.
  if (settings.ICORR != 0)
    if (auto invalid = judge_variance(correction.covariance(6, 6), "the correction"))
      return invalid;
  return std::nullopt;
}

std::string describe(const InvalidCell& invalid) {
  std::string text = "the refinement gave no valid cell: ";
  switch (invalid.reason) {
    // Infinities are worded this way too, since the reason is set by isfinite.
    case InvalidCell::Reason::value_not_finite:
      text += std::string(invalid.quantity) + " is not a number";
      break;
    case InvalidCell::Reason::variance_negative:
      text += "the variance of " + std::string(invalid.quantity) + " is negative";
      break;
    case InvalidCell::Reason::variance_not_finite:
      text += "the variance of " + std::string(invalid.quantity) + " is not a number";
      break;
  }
  return text;
}

}  // namespace latfit::lattice
