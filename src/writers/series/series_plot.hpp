// The plots of a series: small multiples of a, b, c, the angles that are free and V against
// x (a manifest column, or the row number), each point with its ±σ bar and, after a fit, the
// fitted curve. A row that did not end normally has no point, so it leaves a gap; the rows
// left out are listed under the plots. As one SVG file, or as a self-contained HTML page.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/cell_parameter.hpp"
#include "analysis/series_fit.hpp"

namespace latfit::series {

// A point of a panel: 32 bytes, and a row has one in each of its panels (2 to 7).
struct SeriesPlotPoint {
  std::size_t row = 0;  // the manifest row, from 1
  double x = 0.0;
  double value = 0.0;
  double su = 0.0;  // 0: none
};

// A row left out of the plots: it stopped, or its x is not a number.
struct SeriesPlotGap {
  std::size_t row = 0;
  std::optional<double> x;  // where the gap is, when x is a number
  std::string reason;
};

struct SeriesPlotData {
  // The panels' axis label: the --x column, or "row".
  std::string x_name;
  // By analysis::CellParameter; an empty panel is not drawn.
  std::array<std::vector<SeriesPlotPoint>, analysis::cell_parameter_count> panels;
  // The first kListedGaps gaps; the others are counted only.
  std::vector<SeriesPlotGap> gaps;
  std::size_t unlisted_gaps = 0;
  // The fitted curve of a panel, with --fit.
  std::array<std::optional<analysis::SeriesFit>, analysis::cell_parameter_count> fits;

  static constexpr std::size_t kListedGaps = 200;
  void add_gap(SeriesPlotGap gap);
};

// One <svg> element, the panels in two columns and the gaps' list below them.
std::string series_plot_svg(const SeriesPlotData& data, std::string_view title);
// A page holding that SVG, with inline CSS only.
std::string series_plot_html(const SeriesPlotData& data, std::string_view title);

}  // namespace latfit::series
