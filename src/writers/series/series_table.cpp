/*
 * Writes the header and rows of the series' CSV table and answers where its columns stand. Header
 * and row are built in the same order: the row number, the manifest's columns, the 23 result
 * columns and, if asked for, the two diagnostic ones. The row addresses its results by fixed
 * offsets from the end of the manifest's fields, so these numbers have to follow
 * kSeriesResultColumns. The diagnostics flag must be the same for the header and the rows of one
 * table.
 */
#include "series/series_table.hpp"

#include <algorithm>  // for find
#include <charconv>   // for to_chars
#include <cmath>      // for isfinite
#include <vector>

#include "lattice/crystal_system.hpp"
#include "text/csv_field.hpp"

namespace latfit::series {

namespace {

// A template so that a float keeps its own shortest digits: 0.1f gives 0.1, but turned into a
// double first it would give 0.10000000149011612. The longest double takes 24 characters, so 32
// are enough; to_chars writes no terminator, hence the length from ptr.
template <typename Real>
std::string shortest(Real x) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// With no degrees of freedom left there is no s.u. to report, whatever sigma holds.
bool has_su(float su, const lattice::Solution& solution) {
  return std::isfinite(su) && su > 0.0f && solution.table.fit.degrees_of_freedom > 0;
}

}  // namespace

std::string full_digits(double x) {
  return shortest(x);
}

// Four columns come before the cell, and each parameter takes two, so index 0 gives 4 and index 6
// gives 16, the place of V. This relies on CellParameter counting in the order of the columns.
std::size_t series_value_column(analysis::CellParameter parameter) {
  return 4 + 2 * static_cast<std::size_t>(parameter);
}

// Tells the two layouts apart by the last name alone: a header ending in "flagged" has 25 result
// columns, any other, an empty one included, 23.
std::size_t series_result_count(std::span<const std::string> header) {
  const bool diagnostics = !header.empty() && header.back() == kSeriesDiagnosticColumns.back();
  return kSeriesResultColumns.size() + (diagnostics ? kSeriesDiagnosticColumns.size() : 0);
}

// The names m20 and flagged count as the table's own only with the diagnostics; without them a
// manifest column may bear these names and not be matched here.
bool is_series_column(std::string_view name, bool diagnostics) {
  if (diagnostics && std::find(kSeriesDiagnosticColumns.begin(), kSeriesDiagnosticColumns.end(),
                               name) != kSeriesDiagnosticColumns.end())
    return true;
  return name == kRowColumn || std::find(kSeriesResultColumns.begin(), kSeriesResultColumns.end(),
                                         name) != kSeriesResultColumns.end();
}

std::string series_table_header(std::span<const std::string> manifest_columns, bool diagnostics) {
  std::vector<std::string> names{std::string(kRowColumn)};
  names.insert(names.end(), manifest_columns.begin(), manifest_columns.end());
  for (const std::string_view column : kSeriesResultColumns) names.emplace_back(column);
  if (diagnostics)
    for (const std::string_view column : kSeriesDiagnosticColumns) names.emplace_back(column);
  return text::csv_line(names);
}

std::string series_table_row(std::size_t row, std::span<const std::string> manifest_fields,
                             const SeriesOutcome& outcome) {
  std::vector<std::string> fields{std::to_string(row)};
  fields.insert(fields.end(), manifest_fields.begin(), manifest_fields.end());
  const std::size_t results = fields.size();
  // The new fields are empty strings, so whatever is not filled below stays an empty column and
  // the row keeps its width. The pointer is taken after the resize, which may move the fields.
  // With two manifest columns result[0] is fields[3].
  fields.resize(results + kSeriesResultColumns.size() +
                (outcome.diagnostic_columns ? kSeriesDiagnosticColumns.size() : 0));
  std::string* result = fields.data() + results;
  result[0] = std::to_string(outcome.status);
  result[1] = std::string(outcome.reason);
  // Written whatever the status, so a row that failed after its data were read still shows its
  // system and count.
  if (outcome.problem != nullptr) {
    if (const lattice::CrystalSystem* system =
            lattice::crystal_system(outcome.problem->settings.ISYM)) {
      result[2] = std::string(system->lower_name);
      result[3] = std::to_string(outcome.problem->reflection_count);
    }
  }
  if (outcome.status == 0 && outcome.problem != nullptr && outcome.solution != nullptr &&
      outcome.analysis != nullptr && outcome.analysis->cell) {
    const lattice::Problem& problem = *outcome.problem;
    const lattice::Solution& solution = *outcome.solution;
    const analysis::Analysis& analysis = *outcome.analysis;
    for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
      const analysis::CellValue& v = analysis.cell->direct.parameter[p];
      const std::size_t at = series_value_column(analysis::CellParameter{p});
      result[at] = full_digits(v.value);
      if (v.constraint != analysis::Constraint::fixed && v.su) result[at + 1] = full_digits(*v.su);
    }
    // The sign of ICORR says what sigma belongs to: above 0 to the zero shift, below 0 to the
    // correction, and at 0 neither s.u. is written.
    const std::int32_t ICORR = problem.settings.ICORR;
    const float sigma = solution.correction.correction_sigma;
    // The zero the run used: refined, or as the control card sets it.
    result[18] = shortest(ICORR > 0 ? solution.refinement.zero_shift : problem.settings.zero_shift);
    if (ICORR > 0 && has_su(sigma, solution)) result[19] = shortest(sigma);
    if (ICORR < 0) {
      result[20] = shortest(solution.refinement.correction);
      if (has_su(sigma, solution)) result[21] = shortest(sigma);
    }
    result[22] = shortest(solution.table.fit.error_of_fit);
    if (outcome.diagnostic_columns) {
      const auto& figures = analysis.figures_of_merit;
      if (figures && figures->de_wolff && std::isfinite(figures->de_wolff->value))
        result[23] = full_digits(figures->de_wolff->value);
      if (analysis.diagnostics && analysis.diagnostics->status == analysis::DiagnosticsStatus::ok) {
        // A reflection with both marks counts once. A count of 0 is written as 0, which differs
        // from the empty field of a row without usable diagnostics.
        int flagged = 0;
        for (const auto& r : analysis.diagnostics->reflections)
          if (r.high_leverage || r.large_residual) ++flagged;
        result[24] = std::to_string(flagged);
      }
    }
  }
  return text::csv_line(fields);
}

}  // namespace latfit::series
