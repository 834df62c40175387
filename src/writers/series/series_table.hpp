// The table of a series: one CSV row a problem, in manifest order. A leading `row` (the
// manifest's row number from 1), the manifest's own columns as read, then the problem's
// status and reason, its crystal system and reflection count, and the cell with the TSV's
// column names (σa written a_su). Values are the double-precision analysis' in full digits
// (the shortest decimal that reads back to the same number), the run's own floats likewise as
// floats. An s.u. fixed by the crystal system is empty; a tied value carries its governor's.
// A problem that did not end normally has its result fields empty.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "analysis/analyse.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::series {

// The shortest decimal that reads back to the same double.
std::string full_digits(double x);

// The columns the series adds around the manifest's: "row", then the result columns.
inline constexpr std::string_view kRowColumn = "row";
inline constexpr std::array<std::string_view, 23> kSeriesResultColumns = {
    "status", "reason", "system", "n",        "a",     "a_su",     "b",     "b_su",
    "c",      "c_su",   "alpha",  "alpha_su", "beta",  "beta_su",  "gamma", "gamma_su",
    "V",      "V_su",   "zero",   "zero_su",  "qcorr", "qcorr_su", "fit"};
// After the result columns with the diagnostics.
inline constexpr std::array<std::string_view, 2> kSeriesDiagnosticColumns = {"m20", "flagged"};
// How many columns at the end of a table's header are results: with the diagnostics or not.
std::size_t series_result_count(std::span<const std::string> header);
// Where a parameter's value stands among the result columns (its s.u. is the next one).
std::size_t series_value_column(analysis::CellParameter parameter);

bool is_series_column(std::string_view name, bool diagnostics = false);

std::string series_table_header(std::span<const std::string> manifest_columns,
                                bool diagnostics = false);

// What came of a row. `problem` is null when the data file was not read; `solution` and
// `analysis` null when it was not solved. The cell is written for a row of status 0.
struct SeriesOutcome {
  int status = 0;
  std::string_view reason;
  const lattice::Problem* problem = nullptr;
  const lattice::Solution* solution = nullptr;
  const analysis::Analysis* analysis = nullptr;
  // With the diagnostic columns: m20 empty without the figure, flagged without diagnostics.
  bool diagnostic_columns = false;
};

std::string series_table_row(std::size_t row, std::span<const std::string> manifest_fields,
                             const SeriesOutcome& outcome);

}  // namespace latfit::series
