// A series' fits, fed a row at a time in manifest order: each free parameter and V of a row
// that ended normally, against the row's x. The run and merge feed them alike, so a merged
// table is fitted as the whole run would be.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "analysis/cell_parameter.hpp"
#include "analysis/series_fit.hpp"
#include "program/options.hpp"

namespace latfit::program {

struct SeriesPoint {
  std::array<double, analysis::cell_parameter_count> value{};
  std::array<std::optional<double>, analysis::cell_parameter_count> su{};
  std::array<bool, analysis::cell_parameter_count> free{};
};

class SeriesFits {
 public:
  explicit SeriesFits(FitModel model);
  void add(double x, const SeriesPoint& point);
  // The fit file: its header, then a row a parameter free in some row.
  std::string text(const std::string& x_name) const;
  // The fit of parameter p, when it was free in some row and could be fitted.
  std::optional<analysis::SeriesFit> fit(std::size_t p) const;

 private:
  analysis::SeriesModel model_;
  std::vector<analysis::SeriesFitter> fitters_;
  std::array<bool, analysis::cell_parameter_count> seen_free_{};
};

// The x of a field: a decimal number, blanks around it allowed.
std::optional<double> x_value(const std::string& field);

}  // namespace latfit::program
