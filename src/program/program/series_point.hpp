// A series' fits, fed a row at a time in manifest order: each free parameter and V of a row
// that ended normally, against the row's x. The run and merge feed them alike, so a merged
// table is fitted as the whole run would be.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cell_parameter.hpp"
#include "analysis/series_fit.hpp"
#include "program/options.hpp"
#include "series/series_plot.hpp"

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

// The fit and the plot a series asks for, fed its rows in manifest order by the run and by
// merge alike, so that a merged table is fitted and drawn as the whole run would be.
class SeriesFigures {
 public:
  // From --fit, --plot and --x.
  explicit SeriesFigures(const Options& options);

  bool wanted() const { return fits_.has_value() || plot_.has_value(); }
  // The row's x is its field `x_text`, or without --x its number; `point` is of a row that
  // ended normally, `reason` why another did not. Returns, for a row whose x is not a number,
  // the message that it is left out ("x 'RT' is not a number: the row is left out of the
  // fit"); else an empty string.
  std::string add(std::size_t row, const std::string* x_text,
                  const std::optional<SeriesPoint>& point, const std::string& reason);

  std::string fit_text() const;
  // The plot's SVG, or its HTML page for a file ending in .html; after the last row.
  std::string plot_text(std::string_view title);

 private:
  std::string x_name_;
  bool html_ = false;
  std::optional<SeriesFits> fits_;
  std::optional<series::SeriesPlotData> plot_;
};

// The x of a field: a decimal number, blanks around it allowed.
std::optional<double> x_value(const std::string& field);

}  // namespace latfit::program
