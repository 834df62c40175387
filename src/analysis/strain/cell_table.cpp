/*
 * Turns text into rows of cells with optional covariances, or into one error message. The first
 * content line decides whether the whole text goes to the whitespace reader or the CSV reader.
 * Both stop at the first fault and set the table only at the end, so a result holds a table or an
 * error, not both. The vectors cells, line and column_text grow together, one entry per kept row,
 * and each row of column_text follows the order of column_names; column_values relies on both when
 * it parses a column later.
 */
#include "strain/cell_table.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "records/byte_source.hpp"
#include "records/csv_reader.hpp"
#include "text/field_number.hpp"

namespace latfit::strain {

namespace {

constexpr std::array<std::string_view, 6> kCellColumns = {"a", "b", "c", "alpha", "beta", "gamma"};

std::string at(std::string_view source, std::size_t line, std::string_view column) {
  return std::string(source) + ": line " + std::to_string(line) + ", column " +
         std::string(column) + ": ";
}

// The lines, with their numbers, that are neither blank nor comments.
struct Line {
  // A view into the caller's text, which must outlive it.
  std::string_view text;
  std::size_t number;
};

std::vector<Line> content_lines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t number = 0;
  while (!text.empty()) {
    // Blank and comment lines are counted too, so the numbers match the text: in "1\n\n2" the
    // second kept line is number 3.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // The comment is cut before trimming, so a line of blanks and a comment becomes empty and is
    // dropped.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
      line = line.substr(0, hash);
    line = text::trimmed(line);
    if (!line.empty()) lines.push_back({line, number});
    if (end == std::string_view::npos) break;
  }
  return lines;
}

CellTableResult read_whitespace(std::string_view text, std::string_view source) {
  CellTableResult result;
  CellTable table;
  table.form = TableForm::whitespace;
  table.column_names = {"x", "x_su"};
  static constexpr std::array<std::string_view, 8> kNames = {"x", "x_su",  "a",    "b",
                                                             "c", "alpha", "beta", "gamma"};
  for (const Line& line : content_lines(text)) {
    std::vector<std::string_view> fields;
    std::string_view rest = line.text;
    // The rest is trimmed again after each field, so a run of blanks separates once and yields no
    // empty fields.
    while (!rest.empty()) {
      const std::size_t end = rest.find_first_of(" \t");
      fields.push_back(rest.substr(0, end));
      rest = end == std::string_view::npos ? std::string_view() : text::trimmed(rest.substr(end));
    }
    if (fields.size() != 8) {
      result.error = std::string(source) + ": line " + std::to_string(line.number) + ": " +
                     std::to_string(fields.size()) +
                     " fields where 8 are read (x, s.u. of x, a, b, c, alpha, beta, gamma)";
      return result;
    }
    // All eight fields must be numbers, x and its s.u. included, though those two are stored as
    // text for column_values.
    std::array<double, 8> v{};
    for (std::size_t i = 0; i < 8; ++i) {
      const std::optional<double> x = text::field_number(fields[i]);
      if (!x) {
        result.error =
            at(source, line.number, std::to_string(i + 1) + " (" + std::string(kNames[i]) + ")") +
            "'" + std::string(fields[i]) + "' is not a number";
        return result;
      }
      v[i] = *x;
    }
    // The cell starts at v[2], after x and its s.u.; this form has no s.u. for the cell, so the
    // covariance stays unset.
    table.cells.push_back({Cell{v[2], v[3], v[4], v[5], v[6], v[7]}, std::nullopt});
    table.line.push_back(line.number);
    table.column_text.push_back({std::string(fields[0]), std::string(fields[1])});
  }
  if (table.cells.empty()) {
    result.error = std::string(source) + ": no rows";
    return result;
  }
  result.table = std::move(table);
  return result;
}

// The parameters a tie binds to their governor, by the system's name (the series table's).
std::array<int, 6> governors(std::string_view system) {
  // Entry i is the index of the parameter that i follows, or i itself when it is not tied: for
  // tetragonal, b (1) points to a (0). Equal entries mark a tied pair, and a name not listed here
  // ties nothing.
  if (system == "tetragonal" || system == "hexagonal") return {0, 0, 2, 3, 4, 5};
  if (system == "cubic") return {0, 0, 0, 3, 4, 5};
  if (system == "rhombohedral") return {0, 0, 0, 3, 3, 3};
  return {0, 1, 2, 3, 4, 5};
}

CellTableResult read_csv(std::string_view text, std::string_view source) {
  CellTableResult result;
  records::TextSource bytes(text);
  records::CsvReader reader(bytes);
  records::CsvRecord record;
  const auto fault_of = [&](const records::CsvRecord& r) -> std::string {
    if (r.fault == records::CsvRecord::Fault::unterminated_quote)
      return std::string(source) + ": line " + std::to_string(r.line) +
             ": a quoted field is not closed";
    if (r.fault == records::CsvRecord::Fault::too_long)
      return std::string(source) + ": line " + std::to_string(r.line) + ": the record is too long";
    return {};
  };
  // The condition stores the fault while testing it. When there is no record at all the error is
  // still empty, and becomes "no header".
  if (!reader.next(record) || !(result.error = fault_of(record)).empty()) {
    if (result.error.empty()) result.error = std::string(source) + ": no header";
    return result;
  }
  std::vector<std::string> header;
  for (const std::string& name : record.fields) header.emplace_back(text::trimmed(name));
  const std::size_t header_line = record.line;
  const auto find = [&](std::string_view name) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return i;
    return std::nullopt;
  };
  // An absent column leaves index 0 in value, so these indices mean something only once the test
  // on missing has passed.
  std::array<std::size_t, 6> value{};
  std::array<std::optional<std::size_t>, 6> su{};
  std::array<std::array<std::optional<std::size_t>, 6>, 6> cov{};
  std::string missing;
  for (std::size_t i = 0; i < 6; ++i) {
    if (const auto c = find(kCellColumns[i])) {
      value[i] = *c;
    } else {
      missing += (missing.empty() ? "" : ", ") + std::string(kCellColumns[i]);
    }
    su[i] = find(std::string(kCellColumns[i]) + "_su");
  }
  if (!missing.empty()) {
    result.error = std::string(source) + ": line " + std::to_string(header_line) +
                   ": the header has no column " + missing +
                   " (a cell needs a b c alpha beta gamma)";
    return result;
  }
  bool any_cov = false;
  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = i + 1; j < 6; ++j) {
      // Only the upper triangle is looked up: cov_a_b is found, while cov_b_a would be kept as an
      // ordinary text column.
      cov[i][j] = find("cov_" + std::string(kCellColumns[i]) + "_" + std::string(kCellColumns[j]));
      any_cov = any_cov || cov[i][j];
    }
  bool any_su = false;
  for (const auto& s : su) any_su = any_su || s;
  const std::optional<std::size_t> status = find("status"), system = find("system");
  CellTable table;
  // The form is only a label here: below, rows are skipped by the status column and ties follow
  // the system column, whichever form is set.
  table.form = status && any_su ? TableForm::series_table : TableForm::csv;
  std::vector<bool> cell_column(header.size(), false);
  for (std::size_t i = 0; i < 6; ++i) {
    cell_column[value[i]] = true;
    if (su[i]) cell_column[*su[i]] = true;
    for (std::size_t j = i + 1; j < 6; ++j)
      if (cov[i][j]) cell_column[*cov[i][j]] = true;
  }
  std::vector<std::size_t> other;
  // Both vectors are filled together, so entry k of a row's texts has its name in column_names[k].
  // The status and system columns land here too.
  for (std::size_t i = 0; i < header.size(); ++i)
    if (!cell_column[i]) {
      other.push_back(i);
      table.column_names.push_back(header[i]);
    }
  while (reader.next(record)) {
    if (!(result.error = fault_of(record)).empty()) return result;
    const std::size_t line = record.line;
    // Past this test, a column index taken from the header is in range for the record.
    if (record.fields.size() != header.size()) {
      result.error = std::string(source) + ": line " + std::to_string(line) + ": " +
                     std::to_string(record.fields.size()) + " fields where the header has " +
                     std::to_string(header.size());
      return result;
    }
    const auto field = [&](std::size_t c) { return std::string_view(record.fields[c]); };
    if (status) {
      const std::string_view s = text::trimmed(field(*status));
      // Skipped before any number is read, so a row with another status may hold empty or
      // unreadable cell fields.
      if (s != "0") {
        table.notes.push_back(std::string(source) + ": line " + std::to_string(line) +
                              ": skipped, its status is " + std::string(s));
        continue;
      }
    }
    // An empty field counts as 0 only where the caller allows it: for s.u. and covariances, not
    // for the cell's own parameters. On false, result.error is already set and the caller just
    // returns.
    const auto read = [&](std::size_t c, bool empty_is_zero, double& into) -> bool {
      if (empty_is_zero && text::trimmed(field(c)).empty()) {
        into = 0.0;
        return true;
      }
      const std::optional<double> v = text::field_number(field(c));
      if (!v) {
        result.error =
            at(source, line, header[c]) + "'" + std::string(field(c)) + "' is not a number";
        return false;
      }
      into = *v;
      return true;
    };
    Vector6 p{};
    for (std::size_t i = 0; i < 6; ++i)
      if (!read(value[i], false, p[i])) return result;
    CellWithCovariance cell{Cell::from_parameters(p), std::nullopt};
    if (any_su || any_cov) {
      Matrix6 c{};
      for (std::size_t i = 0; i < 6; ++i) {
        // Without an s.u. column s stays 0, so a negative s means su[i] is set and can be
        // dereferenced for the message.
        double s = 0.0;
        if (su[i] && !read(*su[i], true, s)) return result;
        if (s < 0.0) {
          result.error = at(source, line, header[*su[i]]) + "an s.u. is negative";
          return result;
        }
        c[i][i] = s * s;
      }
      // Covariance columns take precedence over ties: once the header has one, the system is not
      // consulted, and pairs without a column stay 0.
      if (any_cov) {
        for (std::size_t i = 0; i < 6; ++i)
          for (std::size_t j = i + 1; j < 6; ++j)
            if (cov[i][j]) {
              if (!read(*cov[i][j], true, c[i][j])) return result;
              // Mirrored, because the header names each pair once and the matrix must be
              // symmetric.
              c[j][i] = c[i][j];
            }
      } else if (system) {
        const std::array<int, 6> g = governors(text::trimmed(field(*system)));
        // Full correlation makes the covariance the product of the two s.u.: in a tetragonal row
        // with a_su and b_su both 0.002, each variance is 4e-6 and so is c[0][1]. Where either
        // s.u. is 0 the product is 0.
        for (std::size_t i = 0; i < 6; ++i)
          for (std::size_t j = 0; j < 6; ++j)
            if (i != j && g[i] == g[j]) c[i][j] = std::sqrt(c[i][i] * c[j][j]);
      }
      cell.covariance = c;
    }
    table.cells.push_back(cell);
    table.line.push_back(line);
    std::vector<std::string> texts;
    // Copied as strings, since the next read reuses the record.
    for (const std::size_t o : other) texts.push_back(record.fields[o]);
    table.column_text.push_back(std::move(texts));
  }
  if (table.cells.empty()) {
    // A note is written only for a skipped row, so any note here means there were rows, but none
    // with status 0.
    result.error =
        std::string(source) + ": no rows" + (table.notes.empty() ? "" : " with status 0");
    return result;
  }
  result.table = std::move(table);
  return result;
}

}  // namespace

CellTableResult read_cell_table(std::string_view text, std::string_view source) {
  const std::vector<Line> lines = content_lines(text);
  if (lines.empty()) {
    CellTableResult empty;
    empty.error = std::string(source) + ": no rows";
    return empty;
  }
  // A header or a CSV row has a comma; the whitespace rows are numbers between blanks.
  const std::string_view first = lines.front().text;
  // A line such as "300 0.5 5.43 …" goes to the whitespace reader; one starting with a word goes
  // to the CSV reader even without a comma, and its header check reports the missing columns.
  if (first.find(',') == std::string_view::npos &&
      text::field_number(first.substr(0, first.find_first_of(" \t"))))
    return read_whitespace(text, source);
  return read_csv(text, source);
}

ColumnValues column_values(const CellTable& table, std::string_view name, std::string_view source) {
  ColumnValues out;
  std::optional<std::size_t> column;
  for (std::size_t i = 0; i < table.column_names.size(); ++i)
    if (table.column_names[i] == name) column = i;
  if (!column) {
    out.error = std::string(source) + ": there is no column " + std::string(name);
    return out;
  }
  std::vector<double> values;
  for (std::size_t k = 0; k < table.cells.size(); ++k) {
    // Parsing waits until a column is asked for, so a column of labels does not stop the table
    // from being read.
    const std::string& text = table.column_text[k][*column];
    const std::optional<double> v = text::field_number(text);
    if (!v) {
      // The stored line number is used because k counts kept rows only, and skipped rows or blank
      // lines would shift it.
      out.error = at(source, table.line[k], name) + "'" + text + "' is not a number";
      return out;
    }
    values.push_back(*v);
  }
  out.values = std::move(values);
  return out;
}

}  // namespace latfit::strain
