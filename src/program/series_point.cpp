/*
 * Fits the cell parameters of a series against x, one fitter for each parameter, and reads an x
 * from a text field. Rows go in through add; text and fit then report on the points gathered so
 * far.
 */
#include "program/series_point.hpp"

#include <charconv>  // for from_chars
#include <cmath>     // for isfinite

#include "export/series_fit_table.hpp"

namespace latfit::program {

namespace {

// The order must match the parameter index used in SeriesPoint: 3 to 5 are the angles, as the test
// in text assumes.
constexpr std::array<const char*, analysis::cell_parameter_count> kNames = {
    "a", "b", "c", "alpha", "beta", "gamma", "V"};

}  // namespace

SeriesFits::SeriesFits(FitModel model)
    : model_(model == FitModel::linear ? analysis::SeriesModel::linear
                                       : analysis::SeriesModel::quadratic),
      fitters_(analysis::cell_parameter_count, analysis::SeriesFitter(model_)) {}

void SeriesFits::add(double x, const SeriesPoint& point) {
  for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
    // Only a free parameter with an su reaches its fitter, and only then is it marked, so text has
    // no row for a parameter that gave no points.
    if (!point.free[p] || !point.su[p]) continue;
    seen_free_[p] = true;
    fitters_[p].add(x, point.value[p], *point.su[p]);
  }
}

std::string SeriesFits::text(const std::string& x_name) const {
  std::string text = exporting::series_fit_header();
  for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
    if (!seen_free_[p]) continue;
    const bool angle = p >= 3 && p < 6;
    text += exporting::series_fit_row(x_name, model_,
                                      {kNames[p], angle, fitters_[p].points(), fitters_[p].fit()});
  }
  return text;
}

std::optional<analysis::SeriesFit> SeriesFits::fit(std::size_t p) const {
  if (!seen_free_[p]) return std::nullopt;
  return fitters_[p].fit();
}

std::optional<double> x_value(const std::string& field) {
  const std::size_t first = field.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = field.find_last_not_of(" \t");
  const char* begin = field.data() + first;
  const char* end = field.data() + last + 1;
  if (*begin == '+') ++begin;
  double x = 0.0;
  const auto [ptr, error] = std::from_chars(begin, end, x);
  // Trailing characters, as in "12 K", and numbers out of range, such as "1e999", give no value,
  // nor do "inf" and "nan".
  if (error != std::errc() || ptr != end || !std::isfinite(x)) return std::nullopt;
  return x;
}

}  // namespace latfit::program
