// The fits of a series as CSV: one row a fitted parameter (the free ones and V), with the
// coefficients of p(x) = c0 + c1 x (+ c2 x²) and their s.u.s, and at the mean x the slope
// dp/dx and, for lengths and the volume, the expansion coefficient α = (1/p)·dp/dx. Whether
// the s.u.s are scaled by χ²/ν is a column of its own, so the file says it on every row.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/series_fit.hpp"

namespace latfit::series {

struct FittedParameter {
  std::string_view name;  // the table's column: "a", "beta", "V"
  bool angle = false;     // dp/dx only: an expansion coefficient of an angle means nothing
  std::size_t points = 0;
  std::optional<analysis::SeriesFit> fit;  // empty: too few points, or singular
};

std::string series_fit_header();
std::string series_fit_row(std::string_view x_name, analysis::SeriesModel model,
                           const FittedParameter& parameter);

}  // namespace latfit::series
