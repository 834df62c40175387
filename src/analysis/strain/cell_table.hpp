// A table of cells from text in memory, in one of three forms, told apart by the first line
// that is not blank or a # comment:
//  - latfit's own series table (CSV with the columns status and a, a_su, …, gamma_su): a row
//    whose status is not 0 is skipped, with a note. The series table writes a tied parameter
//    with its governor's value and s.u. (b = a when the system is tetragonal or hexagonal, …):
//    without covariance columns, a tie is carried as full correlation, as the system has it.
//  - any CSV with the columns a b c alpha beta gamma, optional a_su … gamma_su and covariance
//    columns cov_a_b, cov_a_c, … (the upper triangle, in the order a b c alpha beta gamma,
//    angles in degrees).
//  - whitespace rows of x, σ(x), a, b, c, α, β, γ, # starting a comment; x is then the column
//    "x" and σ(x) "x_su".
// A row carries a covariance when the table has any s.u. or covariance column; an empty s.u.
// field is then an exact value (a fixed angle), 0. Other columns are kept as text by name, to
// be read as numbers by `column_values`. Errors name the source, the line and the column.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "strain/cell.hpp"

namespace latfit::strain {

enum class TableForm { series_table, csv, whitespace };

struct CellTable {
  TableForm form = TableForm::csv;
  std::vector<CellWithCovariance> cells;
  std::vector<std::size_t> line;                      // each row's line in the text, from 1
  std::vector<std::string> column_names;              // the columns that are not the cell's
  std::vector<std::vector<std::string>> column_text;  // [row][column]
  std::vector<std::string> notes;                     // rows skipped, and why
};

struct CellTableResult {
  std::optional<CellTable> table;
  std::string error;
};

CellTableResult read_cell_table(std::string_view text, std::string_view source);

struct ColumnValues {
  std::optional<std::vector<double>> values;
  std::string error;
};

// The named column of every row as numbers.
ColumnValues column_values(const CellTable& table, std::string_view name, std::string_view source);

}  // namespace latfit::strain
