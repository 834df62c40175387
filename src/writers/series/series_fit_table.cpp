/*
 * Builds the CSV header and rows of the fits by position: series_fit_row fills a vector of 19
 * fields whose indices follow the order of the names in series_fit_header. A column added or moved
 * in one has to be changed in the other too.
 */
#include "series/series_fit_table.hpp"

#include <vector>

#include "series/series_table.hpp"
#include "text/csv_field.hpp"

namespace latfit::series {

std::string series_fit_header() {
  const std::vector<std::string> names = {
      "parameter",   "x",     "model",    "points", "nu",      "chi2",  "su_scaled_by_chi2_over_nu",
      "c0",          "c0_su", "c1",       "c1_su",  "c2",      "c2_su", "x_mean",
      "p_at_x_mean", "dp_dx", "dp_dx_su", "alpha",  "alpha_su"};
  return text::csv_line(names);
}

std::string series_fit_row(std::string_view x_name, analysis::SeriesModel model,
                           const FittedParameter& parameter) {
  std::vector<std::string> fields(19);
  fields[0] = std::string(parameter.name);
  fields[1] = std::string(x_name);
  fields[2] = model == analysis::SeriesModel::linear ? "linear" : "quadratic";
  fields[3] = std::to_string(parameter.points);
  // Without a fit, fields 4 to 18 stay empty strings, so the row still has its 19 columns.
  if (const auto& fit = parameter.fit) {
    fields[4] = std::to_string(fit->degrees_of_freedom);
    fields[5] = full_digits(fit->chi_square);
    fields[6] = fit->scaled ? "yes" : "no";
    // A linear fit fills fields 7 to 10 and leaves c2 and c2_su (11 and 12) empty; k = 1 puts c1
    // in field 9 and its s.u. in 10.
    const std::size_t terms = model == analysis::SeriesModel::linear ? 2 : 3;
    for (std::size_t k = 0; k < terms; ++k) {
      fields[7 + 2 * k] = full_digits(fit->coefficient[k]);
      fields[8 + 2 * k] = full_digits(fit->coefficient_su(k));
    }
    fields[13] = full_digits(fit->mean_x);
    fields[14] = full_digits(fit->value_at_mean);
    fields[15] = full_digits(fit->slope);
    fields[16] = full_digits(fit->slope_su);
    if (!parameter.angle) {
      fields[17] = full_digits(fit->expansion);
      fields[18] = full_digits(fit->expansion_su);
    }
  }
  return text::csv_line(fields);
}

}  // namespace latfit::series
