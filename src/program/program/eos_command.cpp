#include <utility>

#include "eos/eos_fit.hpp"
#include "program/command_line.hpp"
#include "program/curve_commands.hpp"
#include "program/curve_files.hpp"
#include "program/options.hpp"
#include "strain_tables/eos_table.hpp"
#include "strain_tables/strain_json.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

constexpr eos::EosModel kEveryModel[] = {eos::EosModel::birch_murnaghan_2,
                                         eos::EosModel::birch_murnaghan_3, eos::EosModel::vinet,
                                         eos::EosModel::murnaghan};

// Every model asked for on one quantity's rows, with the F-test when both orders are there.
// Returns the error of the first fit that fails.
std::string fit_quantity(const std::vector<eos::EosRow>& rows, const CurveOptions& options,
                         std::optional<double> fixed_v0, strain_tables::EosQuantity& quantity) {
  std::vector<eos::EosModel> models = options.models;
  if (models.empty()) models.assign(std::begin(kEveryModel), std::end(kEveryModel));
  const eos::EosFit* second = nullptr;
  const eos::EosFit* third = nullptr;
  quantity.fits.reserve(models.size());
  for (const eos::EosModel model : models) {
    eos::EosOptions o;
    o.model = model;
    o.critical_pressure = options.critical_pressure;
    o.fixed_v0 = fixed_v0;
    o.weighted = options.weighted;
    eos::EosOutcome outcome = eos::fit_equation_of_state(rows, o);
    if (!outcome.fit) {
      // Name the model, where the fit's message does not already.
      const std::string_view name = eos::model_name(model);
      return quantity.name + ": " +
             (outcome.error.starts_with(name) ? outcome.error
                                              : std::string(name) + ": " + outcome.error);
    }
    quantity.fits.push_back(std::move(*outcome.fit));
  }
  for (const eos::EosFit& fit : quantity.fits) {
    if (fit.model == eos::EosModel::birch_murnaghan_2) second = &fit;
    if (fit.model == eos::EosModel::birch_murnaghan_3) third = &fit;
  }
  if (second && third)
    quantity.third_against_second = eos::third_against_second_order(*second, *third);
  return {};
}

}  // namespace

int run_eos(const CurveOptions& options, Environment& environment) {
  std::vector<std::string> paths;
  if (options.table) paths.push_back(*options.table);
  if (options.json) paths.push_back(*options.json);
  if (std::string error = check_curve_outputs(options.table_path, paths); !error.empty()) {
    environment.standard_error.write(usage_error_text("eos: " + error));
    return kUsageError;
  }
  int status = 0;
  const std::optional<strain::CellTable> table = read_curve_table(options, environment, status);
  if (!table) return status;
  const std::string shown = text::printable(options.table_path);
  const auto fail = [&](const std::string& message) {
    return curve_failure(options, environment, shown + ": " + with_table_line(message, *table), 1);
  };
  const strain::ColumnValues pressure = strain::column_values(*table, options.x, shown);
  if (!pressure.values) return curve_failure(options, environment, pressure.error, 1);
  // σ(P) from the column's own s.u. column, when the table has one.
  std::vector<double> pressure_su(pressure.values->size(), 0.0);
  const std::string su_column = options.x + "_su";
  for (const std::string& name : table->column_names) {
    if (name != su_column) continue;
    const strain::ColumnValues su = strain::column_values(*table, su_column, shown);
    if (!su.values) return curve_failure(options, environment, su.error, 1);
    pressure_su = *su.values;
  }
  // The volumes with their s.u.s, as the strain series propagates them.
  const strain::StrainSeriesResult series =
      strain::strain_series(table->cells, 0, strain::StrainKind::lagrangian);
  if (!series.series) return fail(series.error);

  strain_tables::EosReport report;
  report.source = shown;
  report.x_column = options.x;
  report.critical_pressure = options.critical_pressure;
  report.fixed_v0 = options.v0;
  report.quantities.resize(4);
  const char* names[] = {"V", "a", "b", "c"};
  for (int q = 0; q < 4; ++q) {
    strain_tables::EosQuantity& quantity = report.quantities[q];
    quantity.name = names[q];
    const std::vector<eos::EosRow> rows =
        q == 0 ? eos::volume_rows(*series.series, *pressure.values, pressure_su)
               : eos::axis_rows(table->cells, q - 1, *pressure.values, pressure_su);
    // --v0 holds the volume's V0 only: an axis' is its edge's cube.
    if (std::string error =
            fit_quantity(rows, options, q == 0 ? options.v0 : std::nullopt, quantity);
        !error.empty())
      return fail(error);
  }

  std::vector<std::pair<std::string, std::string>> outputs;
  if (options.table || !options.json)
    outputs.emplace_back(options.table.value_or("-"), strain_tables::eos_csv(report));
  if (options.json) outputs.emplace_back(*options.json, strain_tables::eos_json(report));
  return write_curve_outputs(outputs, environment);
}

}  // namespace latfit::program
