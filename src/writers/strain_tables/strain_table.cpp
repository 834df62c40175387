/*
 * Builds the two CSV tables of a strain series from a report that it only reads. The row table
 * pushes fields in column order into one vector that is emptied after each line, so header and
 * data must push in the same order. The fit table fills vectors of fixed width by column index, so
 * the columns that a model lacks stay empty. Polynomial and empirical rows share the code for the
 * rate at the mean x and the fit's statistics.
 */
#include "strain_tables/strain_table.hpp"

#include <cmath>  // for sqrt
#include <vector>

#include "series/series_table.hpp"
#include "text/csv_field.hpp"

namespace latfit::strain_tables {

namespace {

using series::full_digits;

// The flag decides, not the variance, so an s.u. that does not exist gives an empty field and not
// a 0. A variance of 0.0004 gives 0.02.
std::string su_text(bool has, double variance) {
  return has ? full_digits(std::sqrt(variance)) : std::string();
}

// Empties the caller's vector as well, so the next line can be pushed into it at once.
std::string line_of(std::vector<std::string>& fields) {
  std::string text = text::csv_line(fields);
  fields.clear();
  return text;
}

// The numeric indices in the functions below depend on this order: 3 is c0, 9 is eps0, 16 is
// mean_x, 21 is dof. A column inserted before the end shifts the indices after it.
constexpr const char* kFitColumns[] = {
    "quantity", "model", "weighted", "c0",        "c0_su",      "c1", "c1_su", "c2",
    "c2_su",    "eps0",  "eps0_su",  "lambda",    "lambda_su",  "pc", "nu",    "nu_su",
    "mean_x",   "rate",  "rate_su",  "rate_unit", "chi_square", "dof"};
constexpr std::size_t kFitColumnCount = std::size(kFitColumns);

// The columns both kinds of fit share: the rate at the mean x, χ², ν.
void put_common(std::vector<std::string>& f, const strain::CurveFit& curve, std::string_view unit) {
  f[16] = full_digits(curve.mean_x);
  // Without a rate both its columns stay empty, while the mean x and the unit are still written.
  if (curve.at_mean.value) {
    f[17] = full_digits(*curve.at_mean.value);
    f[18] = full_digits(curve.at_mean.su);
  }
  f[19] = std::string(unit);
  f[20] = full_digits(curve.fit.chi_square);
  f[21] = std::to_string(curve.fit.degrees_of_freedom);
}

std::vector<std::string> polynomial_row(std::string_view quantity, strain::Polynomial model,
                                        const strain::CurveFit& curve, bool weighted,
                                        std::string_view unit) {
  std::vector<std::string> f(kFitColumnCount);
  f[0] = std::string(quantity);
  f[1] = std::string(model == strain::Polynomial::linear ? "linear" : "quadratic");
  f[2] = std::to_string(static_cast<int>(weighted));
  // Coefficient k takes columns 3 + 2k and 4 + 2k, so c2 lands in 7 and 8. There is room for
  // three; a fourth would overwrite eps0 and its s.u.
  for (std::size_t k = 0; k < curve.fit.parameter.size(); ++k) {
    f[3 + 2 * k] = full_digits(curve.fit.parameter[k]);
    f[4 + 2 * k] = full_digits(curve.fit.su(k));
  }
  put_common(f, curve, unit);
  return f;
}

}  // namespace

std::string strain_rows_csv(const StrainReport& report) {
  const strain::StrainSeries& s = *report.series;
  std::vector<std::string> f{"row", "line", report.x_column};
  for (const char* e : {"e11", "e22", "e33", "e12", "e13", "e23"}) {
    f.emplace_back(e);
    f.push_back(std::string(e) + "_su");
  }
  for (int i = 1; i <= 3; ++i) {
    const std::string eps = "eps" + std::to_string(i), axis = "axis" + std::to_string(i);
    // These seven names must keep the order in which the loop over the principal axes pushes its
    // values.
    for (const std::string& name :
         {eps, eps + "_su", axis + "_x", axis + "_y", axis + "_z", axis + "_uvw", axis + "_angle"})
      f.push_back(name);
  }
  f.emplace_back("V");
  f.emplace_back("V_su");
  std::string text = line_of(f);
  for (std::size_t k = 0; k < s.rows.size(); ++k) {
    const strain::StrainRow& row = s.rows[k];
    f.push_back(std::to_string(k + 1));
    // The list of line numbers may be shorter than the rows, and a row beyond its end gets an
    // empty field. The x values need one entry for each row.
    f.push_back(k < report.line.size() ? std::to_string(report.line[k]) : std::string());
    f.push_back(full_digits(report.x[k]));
    // The row is paired with itself, so the diagonal holds the variances of its six components.
    const strain::Matrix6 strain = s.strain_covariance(k, k);
    for (int c = 0; c < 6; ++c) {
      f.push_back(full_digits(row.strain[c]));
      f.push_back(su_text(s.has_covariance, strain[c][c]));
    }
    const strain::Matrix3 principal = s.principal_covariance(k, k);
    for (int i = 0; i < 3; ++i) {
      f.push_back(full_digits(row.principal[i]));
      f.push_back(su_text(s.has_covariance, principal[i][i]));
      for (int c = 0; c < 3; ++c) f.push_back(full_digits(row.axis[i][c]));
      f.push_back(direction_text(row.direction[i].uvw));
      f.push_back(full_digits(row.direction[i].angle));
    }
    f.push_back(full_digits(row.volume));
    f.push_back(su_text(s.has_covariance, row.volume_variance));
    text += line_of(f);
  }
  return text;
}

std::string strain_fits_csv(const StrainReport& report) {
  std::vector<std::string> header(std::begin(kFitColumns), std::end(kFitColumns));
  std::string text = text::csv_line(header);
  const std::string_view unit = rate_unit(report.kind);
  for (int i = 0; i < 3; ++i)
    text +=
        text::csv_line(polynomial_row("eps" + std::to_string(i + 1), report.model,
                                      report.polynomial.axis[i], report.polynomial.weighted, unit));
  if (report.empirical) {
    // The series keeps the reference as a row index, so x has to be looked up here. The pressure
    // is used only when the empirical fit is weighted.
    const double reference_pressure = report.x[report.series->reference];
    for (int i = 0; i < 3; ++i) {
      const strain::CurveFit& curve = report.empirical->axis[i];
      const EmpiricalCoefficients c = empirical_coefficients(
          curve, report.empirical->weighted, reference_pressure, report.critical_pressure);
      std::vector<std::string> f(kFitColumnCount);
      f[0] = "eps" + std::to_string(i + 1);
      f[1] = std::string("empirical");
      f[2] = std::to_string(static_cast<int>(report.empirical->weighted));
      f[9] = full_digits(c.eps0);
      // An empty field marks an ε0 fixed by the reference row, which an s.u. of 0 would not tell
      // apart.
      if (c.eps0_su) f[10] = full_digits(*c.eps0_su);
      f[11] = full_digits(c.lambda);
      f[12] = full_digits(c.lambda_su);
      f[13] = full_digits(report.critical_pressure);
      f[14] = full_digits(c.nu);
      f[15] = full_digits(c.nu_su);
      put_common(f, curve, unit);
      text += text::csv_line(f);
    }
  }
  // The volume's weights are its own variances: weighted whenever the cells carry s.u.s.
  text += text::csv_line(
      polynomial_row("V", report.model, report.volume, report.volume.fit.weighted, unit));
  return text;
}

}  // namespace latfit::strain_tables
