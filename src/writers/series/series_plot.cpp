/*
 * Turns the points, gaps and fits of a series into drawings. Both writers take the panels that
 * have points from drawn_panels, have panel() build an html::Plot of each, and list the gaps with
 * gap_text. The SVG writer places everything itself, so it works out the drawing's full height
 * before it writes the opening tag. The HTML writer leaves the placing to the browser.
 */
#include "series/series_plot.hpp"

#include <algorithm>  // for min, max

#include "html/html_escape.hpp"
#include "html/svg_plot.hpp"
#include "notation/cell_names.hpp"
#include "series/series_table.hpp"

namespace latfit::series {

namespace {

const notation::CellParameterName& name_of(std::size_t p) {
  return notation::kCellParameterNames[p];
}

constexpr double kPanelWidth = 460;
constexpr double kPanelHeight = 240;
constexpr double kTitleHeight = 28;
constexpr double kLineHeight = 16;
// More gap lines than this on a panel would hide its points.
constexpr std::size_t kMostGapLines = 20;
constexpr int kCurveSamples = 64;

// Evaluates the polynomial by Horner's scheme: coefficients 1, 2, 3 at x = 2 give 1 + (2 + 3·2)·2
// = 17. The third coefficient is read for a linear fit too, so it has to be 0 there for the curve
// to be a straight line.
double fitted(const analysis::SeriesFit& fit, double x) {
  return fit.coefficient[0] + (fit.coefficient[1] + fit.coefficient[2] * x) * x;
}

// Gives text such as "row 7 (T 300): reason". The x is left out when it is not a number, and when
// x is the row number, which the text already starts with. The result is not escaped: the callers
// pass it through append_escaped.
std::string gap_text(const SeriesPlotGap& gap, const std::string& x_name) {
  std::string text = "row " + std::to_string(gap.row);
  if (gap.x && x_name != kRowColumn) text += " (" + x_name + " " + full_digits(*gap.x) + ")";
  return text + ": " + gap.reason;
}

// Needs a panel with at least one point, since the x range starts from points.front(); the callers
// pass indices from drawn_panels, which skips the empty ones.
html::Plot panel(const SeriesPlotData& data, std::size_t p) {
  const std::vector<SeriesPlotPoint>& points = data.panels[p];
  html::Plot plot;
  plot.id = std::string("series-") + std::string(name_of(p).name);
  plot.title = std::string(name_of(p).symbol) + " against " + data.x_name;
  plot.description = std::to_string(points.size()) + " rows, each with its ±σ bar" +
                     (data.fits[p] ? ", and the fitted curve" : "");
  plot.layout.width = kPanelWidth;
  plot.layout.height = kPanelHeight;
  plot.x.label = data.x_name;
  plot.y.label = name_of(p).symbol;
  plot.y.unit = name_of(p).unit;
  plot.x.max_intervals = 5;
  plot.y.max_intervals = 5;
  plot.points.reserve(points.size());
  // The range of the points' x, which later decides which gaps get a line and where the fitted
  // curve starts and ends.
  double lo = points.front().x, hi = points.front().x;
  for (const SeriesPlotPoint& point : points) {
    lo = std::min(lo, point.x);
    hi = std::max(hi, point.x);
    std::string title = "row " + std::to_string(point.row);
    if (data.x_name != kRowColumn) title += ", " + data.x_name + " " + full_digits(point.x);
    title += ": " + std::string(name_of(p).symbol) + " " + full_digits(point.value);
    // An s.u. of 0 means there is none, so the title then shows the value alone.
    if (point.su > 0.0) title += " ± " + full_digits(point.su);
    plot.points.push_back({point.x, point.value, point.su, std::move(title), false});
  }
  // Counts the lines drawn, not the gaps looked at: a gap without an x, or outside the points'
  // range, does not use up one of the 20. Gaps that add_gap merely counted are not in data.gaps
  // and get no line.
  std::size_t lines = 0;
  for (const SeriesPlotGap& gap : data.gaps) {
    if (lines == kMostGapLines) break;
    if (!gap.x || *gap.x < lo || *gap.x > hi) continue;
    plot.references.push_back({html::Direction::vertical, *gap.x, "", true});
    ++lines;
  }
  if (data.fits[p]) {
    html::Curve curve;
    curve.label = "the fitted " + std::string(name_of(p).symbol);
    // The bound is inclusive, so 64 intervals give 65 points and the curve covers both ends of the
    // range. For x from 100 to 420 the step is 5. If all points share one x, the samples all fall
    // on it.
    for (int i = 0; i <= kCurveSamples; ++i) {
      const double x = lo + (hi - lo) * static_cast<double>(i) / kCurveSamples;
      curve.points.emplace_back(x, fitted(*data.fits[p], x));
    }
    plot.curves.push_back(std::move(curve));
  }
  return plot;
}

// The indices come in increasing order, so the panels keep the parameters' order and close up
// where one is empty.
std::vector<std::size_t> drawn_panels(const SeriesPlotData& data) {
  std::vector<std::size_t> drawn;
  for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p)
    if (!data.panels[p].empty()) drawn.push_back(p);
  return drawn;
}

// Sizes and coordinates in their shortest form: 460 is written 460, where std::to_string would
// give 460.000000.
std::string number(double x) {
  return full_digits(x);
}

}  // namespace

// Bounds both the memory and the length of the list under the plots. When the gaps are added
// through here, unlisted_gaps is above zero only once gaps is full, so the writers can test it
// inside the block for a non-empty list.
void SeriesPlotData::add_gap(SeriesPlotGap gap) {
  if (gaps.size() < kListedGaps) {
    gaps.push_back(std::move(gap));
  } else {
    ++unlisted_gaps;
  }
}

std::string series_plot_svg(const SeriesPlotData& data, std::string_view title) {
  const std::vector<std::size_t> drawn = drawn_panels(data);
  // Rounds up, so an odd last panel gets a row of its own: 5 panels need 3 rows.
  const std::size_t panel_rows = (drawn.size() + 1) / 2;
  // One line for the heading, one for each listed gap and one for the count of the others. With 4
  // panels and 3 gaps, list_top is 28 + 2·240 = 508, and the 4 lines and one spare below them give
  // a height of 508 + 64 + 16 = 588. The list below has to write as many lines as are counted
  // here, or it would run out of the drawing.
  const std::size_t list_lines =
      data.gaps.empty() ? 0 : 1 + data.gaps.size() + (data.unlisted_gaps > 0 ? 1 : 0);
  const double width = 2 * kPanelWidth;
  const double list_top = kTitleHeight + static_cast<double>(panel_rows) * kPanelHeight;
  const double height = list_top + static_cast<double>(list_lines) * kLineHeight +
                        (list_lines > 0 ? kLineHeight : 0.0) + (drawn.empty() ? kLineHeight : 0.0);

  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"series\" width=\"" +
                    number(width) + "\" height=\"" + number(height) + "\" viewBox=\"0 0 " +
                    number(width) + " " + number(height) +
                    "\" font-family=\"DejaVu Sans, Verdana, sans-serif\" font-size=\"12\">\n"
                    "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n<text x=\"8\" "
                    "y=\"19\" font-size=\"15\">";
  html::append_escaped(out, title);
  out += "</text>\n";
  if (drawn.empty()) {
    out += "<text x=\"8\" y=\"" + number(kTitleHeight + 12) + "\">no row ended normally</text>\n";
  }
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    // Fills the columns from left to right, then the next row: panel i = 3 goes to x = 460, y = 28
    // + 240 = 268.
    const double x = static_cast<double>(i % 2) * kPanelWidth;
    const double y = kTitleHeight + static_cast<double>(i / 2) * kPanelHeight;
    out += "<g transform=\"translate(" + number(x) + "," + number(y) + ")\">\n";
    html::append_svg(out, panel(data, drawn[i]));
    out += "</g>\n";
  }
  if (!data.gaps.empty()) {
    // SVG text is placed by its baseline, so the heading starts one line below list_top, and y
    // moves down a line before each entry.
    double y = list_top + kLineHeight;
    out += "<g class=\"gaps\" fill=\"#222222\"><text x=\"8\" y=\"" + number(y) +
           "\" font-weight=\"bold\">Rows left out of the plots</text>\n";
    for (const SeriesPlotGap& gap : data.gaps) {
      y += kLineHeight;
      out += "<text x=\"8\" y=\"" + number(y) + "\">";
      html::append_escaped(out, gap_text(gap, data.x_name));
      out += "</text>\n";
    }
    if (data.unlisted_gaps > 0) {
      y += kLineHeight;
      out += "<text x=\"8\" y=\"" + number(y) + "\">and " + std::to_string(data.unlisted_gaps) +
             " more rows</text>\n";
    }
    out += "</g>\n";
  }
  out += "</svg>\n";
  return out;
}

// Writes each panel as an <svg> of its own inside a wrapping flex box, not the single drawing of
// series_plot_svg, so the number of columns follows the window's width. The title appears twice,
// in the head and as the heading, and is escaped both times.
std::string series_plot_html(const SeriesPlotData& data, std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\"/>\n<title>";
  html::append_escaped(out, title);
  out +=
      "</title>\n<style>\n"
      "body{font-family:\"DejaVu Sans\",Verdana,sans-serif;margin:1.5em;color:#222}\n"
      "h1{font-size:1.3em}h2{font-size:1.1em}\n"
      ".panels{display:flex;flex-wrap:wrap;gap:8px}\n"
      "svg.plot{max-width:100%;height:auto;border:1px solid #ddd}\n"
      "</style>\n</head>\n<body>\n<h1>";
  html::append_escaped(out, title);
  out += "</h1>\n<div class=\"panels\">\n";
  const std::vector<std::size_t> drawn = drawn_panels(data);
  if (drawn.empty()) out += "<p>No row ended normally.</p>\n";
  for (const std::size_t p : drawn) html::append_svg(out, panel(data, p));
  out += "</div>\n";
  if (!data.gaps.empty()) {
    out += "<h2>Rows left out of the plots</h2>\n<ul class=\"gaps\">\n";
    for (const SeriesPlotGap& gap : data.gaps) {
      out += "<li>";
      html::append_escaped(out, gap_text(gap, data.x_name));
      out += "</li>\n";
    }
    if (data.unlisted_gaps > 0)
      out += "<li>and " + std::to_string(data.unlisted_gaps) + " more rows</li>\n";
    out += "</ul>\n";
  }
  out += "</body>\n</html>\n";
  return out;
}

}  // namespace latfit::series
