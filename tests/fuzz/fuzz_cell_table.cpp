// The cell-table reader over any bytes, and the strain series and fits over what it reads: no
// crash, no undefined behaviour; a table has as many lines, column texts and cells as rows, and
// every row's line exists; an error names the source.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eos/eos_fit.hpp"
#include "strain/cell_table.hpp"
#include "strain/strain_fit.hpp"
#include "strain/strain_series.hpp"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace latfit::strain;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (const char c : input) lines += c == '\n';
  const CellTableResult read = read_cell_table(input, "fuzz.csv");
  if (!read.table) {
    check(read.error.rfind("fuzz.csv", 0) == 0);
    return 0;
  }
  const CellTable& t = *read.table;
  check(!t.cells.empty() && t.line.size() == t.cells.size() &&
        t.column_text.size() == t.cells.size());
  for (std::size_t k = 0; k < t.cells.size(); ++k) {
    check(t.line[k] >= 1 && t.line[k] <= lines);
    check(t.column_text[k].size() == t.column_names.size());
  }
  if (t.column_names.empty() || t.cells.size() > 64) return 0;
  const ColumnValues x = column_values(t, t.column_names.front(), "fuzz.csv");
  const StrainSeriesResult s = strain_series(t.cells, 0, StrainKind::lagrangian);
  if (!x.values || !s.series) return 0;
  for (const Weighting w : {Weighting::propagated, Weighting::none}) {
    (void)fit_principal_strains(*s.series, *x.values, XKind::temperature, Polynomial::linear, w);
    (void)fit_volume(*s.series, *x.values, XKind::temperature, Polynomial::quadratic, w);
    (void)fit_empirical_pressure(*s.series, *x.values, 0.0, w);
  }
  std::vector<latfit::eos::EosRow> rows;
  for (std::size_t k = 0; k < s.series->rows.size(); ++k)
    rows.push_back({s.series->rows[k].volume, 0.0, (*x.values)[k], 0.0});
  (void)latfit::eos::fit_equation_of_state(rows, latfit::eos::EosOptions{});
  return 0;
}
