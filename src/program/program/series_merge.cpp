/*
 * Joins the tables of a series' shards into one, row by row in order of row number. run_merge
 * first checks each part's shard record and header against those of the parts before it, and opens
 * OUT only when they agree. It then takes the lowest row in hand again and again, writing it,
 * passing it to the fit's figures and noting doubled, misplaced and absent rows. Faults gather in
 * one list through `refuse`; any of them ends the merge with status 1, while a failure of the file
 * layer leaves by exception.
 */
#include "program/series_merge.hpp"

#include <cerrno>
#include <charconv>  // for from_chars
#include <cstring>   // for strerror
#include <optional>
#include <string_view>
#include <vector>

#include "analysis/cell_uncertainty.hpp"
#include "driver/report_commit.hpp"
#include "driver/run.hpp"
#include "lattice/crystal_system.hpp"
#include "program/series_point.hpp"
#include "program/series_run.hpp"
#include "records/csv_reader.hpp"
#include "records/failure.hpp"
#include "series/series_table.hpp"
#include "text/csv_field.hpp"
#include "text/printable.hpp"

namespace latfit::program {

namespace {

// Bounds the list of faults and also ends the merge loop, so that badly matched parts do not flood
// standard error.
constexpr std::size_t kMostFaultsNamed = 20;

// Takes digits only and all of the text: "12x", "-1", " 3", an empty text and a number too large
// for size_t each give nothing. Leading zeros are accepted.
std::optional<std::size_t> whole(std::string_view text) {
  std::size_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

struct ShardRecord {
  std::size_t k = 0, n = 0, rows = 0;
};

// "latfit shard K/N of ROWS rows\n"
std::optional<ShardRecord> read_shard_record(driver::Files& files, const std::string& path) {
  auto source = files.open_for_reading(path);
  if (!source) return std::nullopt;
  std::string text;
  char buffer[256];
  // Stops taking text at 4096 bytes, so that a large file under the record's name is not read
  // whole.
  for (std::size_t n; (n = source->read(buffer, sizeof buffer)) > 0 && text.size() < 4096;)
    text.append(buffer, n);
  constexpr std::string_view kStart = "latfit shard ";
  if (!text.starts_with(kStart) || !text.ends_with(" rows\n")) return std::nullopt;
  // The 6 is the length of " rows\n". From "latfit shard 2/3 of 10 rows\n" the body is "2/3 of
  // 10", with the slash at 1 and " of " at 3, which gives K = 2, N = 3 and ROWS = 10.
  const std::string_view body =
      std::string_view(text).substr(kStart.size(), text.size() - kStart.size() - 6);
  const std::size_t slash = body.find('/');
  const std::size_t of = body.find(" of ");
  if (slash == std::string_view::npos || of == std::string_view::npos || of < slash)
    return std::nullopt;
  const auto k = whole(body.substr(0, slash));
  const auto n = whole(body.substr(slash + 1, of - slash - 1));
  const auto rows = whole(body.substr(of + 4));
  if (!k || !n || !rows || *k < 1 || *k > *n) return std::nullopt;
  return ShardRecord{*k, *n, *rows};
}

// One input table and the row it offers next. The source is declared before the reader made from
// it, so the reader is destroyed first; both are held by pointer, so moving a Part into the vector
// leaves them where they are.
struct Part {
  std::string path, shown;
  std::unique_ptr<records::ByteSource> source;
  std::unique_ptr<records::CsvReader> reader;
  records::CsvRecord record;
  std::optional<std::size_t> row;  // of the record in hand; empty at the end
};

std::string rows_text(std::size_t first, std::size_t last) {
  return first == last ? "row " + std::to_string(first)
                       : "rows " + std::to_string(first) + " to " + std::to_string(last);
}

// The fit's view of a merged row: its x and, at a normal end, the free figures.
class TableColumns {
 public:
  explicit TableColumns(const std::vector<std::string>& header) {
    // The result columns are the last ones, so this is the index of the first: 40 columns with 30
    // results give 10. The header check in run_merge makes sure that there are enough columns for
    // the subtraction.
    results_ = header.size() - series::series_result_count(header);
  }
  std::optional<SeriesPoint> point(const std::vector<std::string>& fields) const {
    // The first result column is the status and the second the reason; only status 0 gives a
    // point.
    if (fields[results_] != "0") return std::nullopt;
    const std::string& system_name = fields[results_ + 2];
    std::optional<analysis::CrystalSystem> system;
    // The table holds the system by name, so the number is found by comparing the names of all
    // nine. An unknown name gives no point.
    for (std::int32_t ISYM = 1; ISYM <= 9; ++ISYM) {
      if (lattice::crystal_system(ISYM)->lower_name == system_name)
        system = static_cast<analysis::CrystalSystem>(ISYM);
    }
    if (!system) return std::nullopt;
    const auto constraint = analysis::direct_constraints(*system);
    SeriesPoint point;
    for (std::size_t p = 0; p < analysis::cell_parameter_count; ++p) {
      // The su stands in the column right after its value.
      const std::size_t at = results_ + series::series_value_column(analysis::CellParameter{p});
      point.free[p] = constraint[p] == analysis::Constraint::free;
      point.value[p] = x_value(fields[at]).value_or(0.0);
      point.su[p] = x_value(fields[at + 1]);
    }
    return point;
  }
  // Why a row has no point: its reason, or that it stopped.
  std::string reason(const std::vector<std::string>& fields) const {
    const std::string& reason = fields[results_ + 1];
    return reason.empty() ? "stopped" : reason;
  }

 private:
  std::size_t results_ = 0;
};

}  // namespace

// Needs OUT and at least one part, since the row total and the header all others are compared with
// come from the parts. Faults of the parts are gathered over all of them before anything is
// written, so one run names several.
int run_merge(const Options& options, Environment& environment) {
  const std::string& out = options.problems[0];
  std::vector<Part> parts;
  std::vector<std::string> faults;
  const auto refuse = [&](std::string fault) {
    if (faults.size() < kMostFaultsNamed) faults.push_back(std::move(fault));
  };
  std::optional<ShardRecord> first;
  std::vector<std::string> header;
  for (std::size_t i = 1; i < options.problems.size(); ++i) {
    Part part;
    part.path = options.problems[i];
    part.shown = text::printable(part.path);
    const auto record = read_shard_record(environment.files, shard_path(part.path));
    if (!record) {
      refuse(part.shown + ": no shard record " + text::printable(shard_path(part.path)) +
             " beside it (a table of latfit --shard K/N)");
      continue;
    }
    // K is not compared here: a shard given twice shows in the merge loop as rows held by two
    // parts, and an absent one as rows in no part. A part that disagrees is still opened, so that
    // faults of its table are named too.
    if (!first) {
      first = record;
    } else if (record->n != first->n || record->rows != first->rows) {
      refuse(part.shown + ": shard " + std::to_string(record->k) + "/" + std::to_string(record->n) +
             " of " + std::to_string(record->rows) + " rows does not belong with shard " +
             std::to_string(first->k) + "/" + std::to_string(first->n) + " of " +
             std::to_string(first->rows) + " rows");
    }
    int error = 0;
    part.source = environment.files.open_for_reading(part.path, error);
    if (!part.source) {
      refuse(part.shown + ": cannot open the table: " + std::strerror(error));
      continue;
    }
    part.reader = std::make_unique<records::CsvReader>(*part.source);
    // The first field and the least number of columns are checked here because TableColumns and
    // the search for the --x column count back from the end of the header.
    if (!part.reader->next(part.record) || part.record.fields.empty() ||
        part.record.fields[0] != series::kRowColumn ||
        part.record.fields.size() < 1 + series::kSeriesResultColumns.size()) {
      refuse(part.shown + " line 1: not the header of a series' table");
      continue;
    }
    if (header.empty()) {
      header = part.record.fields;
    } else if (part.record.fields != header) {
      refuse(part.shown + " line 1: the header differs from " + parts.front().shown + "'s");
      continue;
    }
    parts.push_back(std::move(part));
  }
  const auto report_faults = [&] {
    for (const std::string& fault : faults)
      environment.standard_error.write("latfit: merge: " + fault + "\n");
    return 1;
  };
  if (!faults.empty()) return report_faults();

  std::optional<std::size_t> x_column;
  if (options.x) {
    // Only the manifest's own columns are searched, not the row number or the results. The sum on
    // the left avoids an unsigned subtraction. Of two columns with one name the later is taken.
    for (std::size_t i = 1; i + series::series_result_count(header) < header.size(); ++i)
      if (header[i] == *options.x) x_column = i;
    if (!x_column) {
      refuse(parts.front().shown + " line 1: no column " + text::in_quotes(*options.x) +
             " for --x");
      return report_faults();
    }
  }
  SeriesFigures figures(options);
  const TableColumns columns(header);

  try {
    auto table = environment.files.report(out);
    table->put(text::csv_line(header));
    // Puts the part's next row in hand. At the end of the table, or after a line that is no row or
    // has an unreadable number, `row` stays empty and the part is not chosen again. The check on
    // the number of fields keeps every column index taken from the header valid for the row.
    const auto advance = [&](Part& part) {
      part.row.reset();
      if (!part.reader->next(part.record)) return;
      const std::string at = part.shown + " line " + std::to_string(part.record.line);
      if (part.record.fault != records::CsvRecord::Fault::none ||
          part.record.fields.size() != header.size())
        return refuse(at + ": not a row of the table");
      part.row = whole(part.record.fields[0]);
      if (!part.row || *part.row == 0)
        refuse(at + ": the row number " + text::in_quotes(part.record.fields[0]) +
               " is not a whole number from 1");
    };
    for (Part& part : parts) advance(part);
    std::size_t expected = 1;
    // With rows 1, 3 in one part and 2, 4 in another, the rows in hand are 1 and 2, then 3 and 2,
    // then 3 and 4, so 1, 2, 3, 4 are written. `expected` is the lowest number not yet accounted
    // for. This holds only if each part is in ascending order, which the test against `expected`
    // checks.
    while (faults.size() < kMostFaultsNamed) {
      Part* next = nullptr;
      for (Part& part : parts)
        if (part.row && (next == nullptr || *part.row < *next->row)) next = &part;
      if (next == nullptr) break;
      const std::size_t row = *next->row;
      // Other parts offering the same row are moved past it, so that the row is written once and
      // named as doubled here, not as out of order in the next round.
      for (Part& part : parts) {
        if (&part != next && part.row == row) {
          refuse(rows_text(row, row) + " is in both " + next->shown + " and " + part.shown);
          advance(part);
        }
      }
      // At most one of these faults is named for a row. With 4 expected, row 7 tells that rows 4
      // to 6 are in no part; if the manifest has only 5 rows, it is told as past the end instead.
      if (row < expected) {
        refuse(next->shown + " line " + std::to_string(next->record.line) + ": " +
               rows_text(row, row) + " out of order");
      } else if (row > first->rows) {
        refuse(next->shown + ": " + rows_text(row, row) + " is past the manifest's " +
               std::to_string(first->rows) + " rows");
      } else if (row > expected) {
        refuse(rows_text(expected, row - 1) + " in no part");
      }
      table->put(text::csv_line(next->record.fields));
      if (figures.wanted()) {
        const std::vector<std::string>& fields = next->record.fields;
        const auto point = columns.point(fields);
        const std::string left_out =
            figures.add(row, x_column ? &fields[*x_column] : nullptr, point,
                        point ? std::string() : columns.reason(fields));
        // A row left out of the fit is only noted; it stays in the table and is no fault.
        if (!left_out.empty())
          environment.standard_error.write(
              next->shown + " line " + std::to_string(next->record.line) + ": " + left_out + "\n");
      }
      // The larger of the two, so that a row out of order does not set the count back: with 6
      // expected, row 3 leaves it at 6, and rows 4 and 5 are not called absent.
      expected = std::max(expected, row + 1);
      // Comes last, since it overwrites the record that `fields` and the messages above refer to.
      advance(*next);
    }
    // If the loop ended because the list of faults was full, `refuse` drops this one, so rows that
    // were merely not reached are not named.
    if (expected <= first->rows)
      refuse(rows_text(expected, first->rows) + " in no part (the manifest's last rows)");
    driver::commit_reports({table.get()});
    // Rows were written while faults were still being gathered, so a refused table is removed
    // again. The fit and the plot come after this and are made only from a complete merge.
    if (!faults.empty()) {
      environment.files.remove(out);
      return report_faults();
    }
    if (options.fit) {
      auto fit = environment.files.report(fit_path(out));
      fit->put(figures.fit_text());
      driver::commit_reports({fit.get()});
    }
    if (options.plot) {
      auto plot = environment.files.report(*options.plot);
      plot->put(figures.plot_text("latfit series " + text::printable(out)));
      driver::commit_reports({plot.get()});
    }
  } catch (const records::FileLayerError& failure) {
    environment.standard_error.write(text::printable(failure.what()) + "\n");
    return driver::kFileLayerFailure;
  }
  return 0;
}

}  // namespace latfit::program
