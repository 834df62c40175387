/*
 * Turns a table of cells into strains relative to a reference row, fits them against one column,
 * and writes the results as CSV tables, JSON or both. Options are checked first, then the table is
 * read, the strains are computed and the fits made, and a failure at one of these steps returns at
 * once. Output is written only at the end, so a failed fit leaves no partial results from this
 * command.
 */
#include <utility>

#include "program/command_line.hpp"
#include "program/curve_commands.hpp"
#include "program/curve_files.hpp"
#include "program/options.hpp"
#include "program/series_run.hpp"  // for fit_path
#include "strain_tables/strain_json.hpp"
#include "strain_tables/strain_table.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

// The outputs asked for: the table and its fits, the JSON; the table on standard output
// when neither file is named.
std::vector<std::string> output_paths(const CurveOptions& o) {
  std::vector<std::string> paths;
  if (o.table) paths.push_back(*o.table);
  // The fits file is named after the table, so its path is not one the user typed; listing it here
  // has it checked along with the others. For "out.csv" it is "out.fit.csv". A table on standard
  // output has no such file.
  if (o.table && *o.table != "-") paths.push_back(fit_path(*o.table));
  if (o.json) paths.push_back(*o.json);
  return paths;
}

}  // namespace

int run_strain(const CurveOptions& options, Environment& environment) {
  const auto usage = [&](const std::string& error) {
    environment.standard_error.write(usage_error_text("strain: " + error));
    return kUsageError;
  };
  // Checked before the table is read, so a bad set of outputs is refused without any work.
  if (std::string error = check_curve_outputs(options.table_path, output_paths(options));
      !error.empty())
    return usage(error);
  // A kind given in the options wins over the guess from the column's name. The kind decides
  // further down whether the empirical pressure fit is made.
  const std::optional<strain::XKind> kind =
      options.x_kind ? options.x_kind : strain::guess_x_kind(options.x);
  if (!kind)
    return usage("cannot tell a temperature from a pressure by the column's name " +
                 text::in_quotes(options.x) + ": give --x-kind");
  // read_curve_table reports its outcome through status, which is returned as it stands when there
  // is no table.
  int status = 0;
  const std::optional<strain::CellTable> table = read_curve_table(options, environment, status);
  if (!table) return status;
  const std::string shown = text::printable(options.table_path);
  const auto fail = [&](const std::string& message) {
    return curve_failure(options, environment, shown + ": " + with_table_line(message, *table), 1);
  };
  const strain::ColumnValues x = strain::column_values(*table, options.x, shown);
  if (!x.values) return curve_failure(options, environment, x.error, 1);
  const std::size_t rows = table->cells.size();
  // Rows are counted from 1 for the user, and the first is the default; strain_series gets the
  // index from 0. With 5 rows, --reference 5 passes index 4 and --reference 6 is a usage error.
  const std::size_t reference = options.reference.value_or(1);
  if (reference > rows)
    return usage("--reference " + std::to_string(reference) + ": " + shown + " has " +
                 std::to_string(rows) + " rows");

  const strain::StrainSeriesResult series =
      strain::strain_series(table->cells, reference - 1, options.strain_kind);
  if (!series.series) return fail(series.error);
  const strain::Weighting weighting =
      options.weighted ? strain::Weighting::propagated : strain::Weighting::none;
  strain_tables::StrainReport report;
  report.source = shown;
  report.x_column = options.x;
  report.x = *x.values;
  report.line = table->line;
  // The report only points into the local series, so series must live until the texts below have
  // been made from the report.
  report.series = &*series.series;
  report.model = options.fit;
  report.kind = *kind;
  report.critical_pressure = options.critical_pressure;
  auto polynomial =
      strain::fit_principal_strains(*series.series, report.x, *kind, options.fit, weighting);
  if (!polynomial.value) return fail(polynomial.error);
  report.polynomial = std::move(*polynomial.value);
  auto volume = strain::fit_volume(*series.series, report.x, *kind, options.fit, weighting);
  if (!volume.value) return fail(volume.error);
  report.volume = std::move(*volume.value);
  // Only a pressure series gets this third fit; for a temperature report.empirical keeps its
  // initial state.
  if (*kind == strain::XKind::pressure) {
    auto empirical = strain::fit_empirical_pressure(*series.series, report.x,
                                                    options.critical_pressure, weighting);
    if (!empirical.value) return fail(empirical.error);
    report.empirical = std::move(empirical.value);
  }

  std::vector<std::pair<std::string, std::string>> outputs;
  const std::string rows_csv = strain_tables::strain_rows_csv(report);
  const std::string fits_csv = strain_tables::strain_fits_csv(report);
  // A named file gets the rows, and its companion the fits. With "-", or with neither output
  // named, both go to standard output as one text. With JSON alone no CSV is written.
  if (options.table && *options.table != "-") {
    outputs.emplace_back(*options.table, rows_csv);
    outputs.emplace_back(fit_path(*options.table), fits_csv);
  } else if (options.table || !options.json) {
    // Both tables on standard output, a blank line between them.
    outputs.emplace_back("-", rows_csv + "\r\n" + fits_csv);
  }
  if (options.json) outputs.emplace_back(*options.json, strain_tables::strain_json(report));
  return write_curve_outputs(outputs, environment);
}

}  // namespace latfit::program
