/*
 * Gathers the rows of a series into straight or quadratic fits and into plot data, both against
 * the row's x. SeriesFigures holds the two as optionals, made in its constructor from the options,
 * and its add feeds a row to whichever exist. SeriesFits keeps one fitter per cell parameter, so
 * parameters are fitted independently of each other. The texts are made from what has been added
 * so far, so they belong after the last row.
 */
#include "program/series_point.hpp"

#include <charconv>  // for from_chars
#include <cmath>     // for isfinite

#include "notation/cell_names.hpp"
#include "series/series_fit_table.hpp"
#include "series/series_table.hpp"
#include "text/printable.hpp"

namespace latfit::program {

// model_ is declared before fitters_ in the class and so is set first; the fitter copied into the
// vector is built from it.
SeriesFits::SeriesFits(FitModel model)
    : model_(model == FitModel::linear ? analysis::SeriesModel::linear
                                       : analysis::SeriesModel::quadratic),
      fitters_(analysis::cell_parameter_count, analysis::SeriesFitter(model_)) {}

void SeriesFits::add(double x, const SeriesPoint& point) {
  for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
    // A parameter held fixed, or free but without an su, adds no point here. It is marked as seen
    // only past this test, so a marked parameter has at least one point.
    if (!point.free[p] || !point.su[p]) continue;
    seen_free_[p] = true;
    fitters_[p].add(x, point.value[p], *point.su[p]);
  }
}

std::string SeriesFits::text(const std::string& x_name) const {
  std::string text = series::series_fit_header();
  for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
    if (!seen_free_[p]) continue;
    const bool angle = p >= 3 && p < 6;
    text += series::series_fit_row(x_name, model_,
                                   {std::string(notation::kCellParameterNames[p].name), angle,
                                    fitters_[p].points(), fitters_[p].fit()});
  }
  return text;
}

std::optional<analysis::SeriesFit> SeriesFits::fit(std::size_t p) const {
  if (!seen_free_[p]) return std::nullopt;
  return fitters_[p].fit();
}

SeriesFigures::SeriesFigures(const Options& options)
    : x_name_(options.x ? *options.x : std::string(series::kRowColumn)),
      html_(options.plot && options.plot->ends_with(".html")) {
  // Without --fit or --plot the matching optional stays empty, and that emptiness is what wanted()
  // and the later methods test.
  if (options.fit) fits_.emplace(*options.fit);
  if (options.plot) plot_.emplace().x_name = x_name_;
}

std::string SeriesFigures::add(std::size_t row, const std::string* x_text,
                               const std::optional<SeriesPoint>& point, const std::string& reason) {
  if (!wanted()) return {};
  // Without x_text the row number is the x, so an empty x means that x_text was given and can be
  // quoted below.
  const auto x =
      x_text != nullptr ? x_value(*x_text) : std::optional<double>(static_cast<double>(row));
  // This comes before the test of x: a row that has no point keeps its own reason as the gap, and
  // its bad x gets no message.
  if (!point) {
    if (plot_) plot_->add_gap({row, x, reason});
    return {};
  }
  if (!x) {
    const std::string number_x = "x " + text::in_quotes(*x_text) + " is not a number";
    if (plot_) plot_->add_gap({row, std::nullopt, number_x});
    return number_x + ": the row is left out of the " +
           (fits_ && plot_ ? "fit and the plot"
            : fits_        ? "fit"
                           : "plot");
  }
  if (fits_) fits_->add(*x, *point);
  if (plot_) {
    // a, b, c and V always, an angle when it is free.
    for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
      const bool angle = p >= 3 && p < 6;
      if (angle && !point->free[p]) continue;
      // A parameter without an su is drawn with 0.0, while the fit leaves it out; a fixed a is
      // thus on the plot but not in its fit.
      plot_->panels[p].push_back({row, *x, point->value[p], point->su[p].value_or(0.0)});
    }
  }
  return {};
}

std::string SeriesFigures::fit_text() const {
  return fits_ ? fits_->text(x_name_) : std::string();
}

std::string SeriesFigures::plot_text(std::string_view title) {
  if (!plot_) return {};
  // The fits are copied into the plot data at this moment, which is why the method is not const.
  if (fits_)
    for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) plot_->fits[p] = fits_->fit(p);
  return html_ ? series::series_plot_html(*plot_, title) : series::series_plot_svg(*plot_, title);
}

std::optional<double> x_value(const std::string& field) {
  const std::size_t first = field.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = field.find_last_not_of(" \t");
  const char* begin = field.data() + first;
  const char* end = field.data() + last + 1;
  // from_chars takes a minus sign but no plus, so "+1.5" is read from its 1.
  if (*begin == '+') ++begin;
  double x = 0.0;
  const auto [ptr, error] = std::from_chars(begin, end, x);
  // The whole trimmed field must be used up, so "300K" is refused; isfinite refuses "inf" and
  // "nan", which from_chars accepts.
  if (error != std::errc() || ptr != end || !std::isfinite(x)) return std::nullopt;
  return x;
}

}  // namespace latfit::program
