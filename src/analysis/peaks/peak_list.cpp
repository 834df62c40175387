/*
 * Reads a peak list from text into a PeakProblem, or into a list of errors that say where each
 * fault lies. Leading `#` lines give the settings, the first other line that is not blank names
 * the columns, and the rows after it give the peaks. Both the CSV and the plain layouts are first
 * brought to the same Record form, so the header and row checks exist once. A Reader carries the
 * growing problem and the errors through these steps. Faults in settings and rows do not stop the
 * reading, while a bad header does, and the problem is handed out only if no error was recorded.
 */
#include "peaks/peak_list.hpp"

#include <algorithm>  // for clamp, max
#include <array>
#include <charconv>
#include <cmath>

#include "lattice/crystal_system.hpp"
#include "measured/emission_lines.hpp"
#include "measured/text_match.hpp"
#include "records/byte_source.hpp"
#include "records/csv_reader.hpp"
#include "text/field_number.hpp"

namespace latfit::peaks {

namespace {

using measured::equal_ignoring_case;
using measured::Peak;
using measured::PeakProblem;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Record {
  std::vector<std::string> fields;
  std::size_t line = 0;
  std::string fault;  // empty: none
};

// The views point into the caller's text, which must outlive them. The offsets let the CSV branch
// take the raw text from the header on, instead of text already cut into lines.
struct Lines {
  std::vector<std::string_view> text;  // without their line ends
  std::vector<std::size_t> offset;     // of each line's first byte
};

// A final line end adds no empty line after it, but empty lines in between are kept so that index
// + 1 stays the source line number. "a\r\n\nb" gives "a", "" and "b" at offsets 0, 3 and 4.
Lines split_lines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    std::string_view line = text.substr(start, stop - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.text.push_back(line);
    lines.offset.push_back(start);
    start = stop + 1;
  }
  return lines;
}

// With tabs alone as separators, two in a row enclose an empty field, so "1\t\t2" has three
// fields. In whitespace mode a run of blanks is one separator and the same text has two, so an
// optional value cannot be left blank in the middle of a row.
std::vector<std::string> split_on(std::string_view line, bool whitespace) {
  std::vector<std::string> fields;
  if (!whitespace) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) break;
      start = tab + 1;
    }
    return fields;
  }
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) fields.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

// 'text', built without the literal-first concatenation GCC 12 misjudges.
std::string quoted(std::string_view text) {
  std::string q(1, '\'');
  q += text;
  q += '\'';
  return q;
}

bool blank(std::string_view line) {
  return text::trimmed(line).empty();
}

// The enumerators serve as indices: h, k and l must stay 0, 1 and 2 for `Peak::hkl`, and the array
// `where` in header() has one slot for each of the ten.
enum class Column { h, k, l, axis, sigma, wavelength, phase, use, intensity, label };

struct Reader {
  std::string file;
  PeakListReading out;
  PeakProblem problem;

  // Lines and columns count from 1; column 0 means that the fault belongs to no single column.
  void error(std::size_t line, std::size_t column, std::string_view field, std::string message) {
    out.errors.push_back({file, line, column, std::string(field), std::move(message)});
  }

  void setting(std::string_view key, std::string_view value, std::size_t line,
               std::vector<std::string>& seen) {
    const std::string name(key);
    for (const std::string& s : seen)
      if (equal_ignoring_case(s, name)) return error(line, 0, name, "the setting is given twice");
    // The key is noted before its value is looked at, so a repeat is reported as such even when
    // the first value was bad or the key unknown.
    seen.push_back(name);
    // Both lambdas write to `into` only on success; a bad value leaves the setting as it was and
    // adds an error.
    const auto positive = [&](std::optional<double>& into) {
      const auto v = text::field_number(value);
      if (!v || !(*v > 0.0))
        return error(line, 0, name, std::string("must be a positive number, not ") + quoted(value));
      into = *v;
    };
    const auto any = [&](std::optional<double>& into) {
      const auto v = text::field_number(value);
      if (!v) return error(line, 0, name, std::string("must be a number, not ") + quoted(value));
      into = *v;
    };
    if (equal_ignoring_case(key, "title")) {
      problem.title = std::string(value);
    } else if (equal_ignoring_case(key, "system")) {
      problem.system = system_code(value);
      if (problem.system == 0)
        error(line, 0, name,
              quoted(value) + " is no crystal system (1..9 or a name such as cubic)");
    } else if (equal_ignoring_case(key, "wavelength")) {
      problem.wavelength = wavelength(value, line, 0, name);
    } else if (equal_ignoring_case(key, "sigma")) {
      positive(problem.sigma);
    } else if (equal_ignoring_case(key, "radius")) {
      positive(problem.radius);
    } else if (equal_ignoring_case(key, "detector_angle")) {
      any(problem.detector_angle);
      if (problem.detector_angle &&
          !(*problem.detector_angle > 0.0 && *problem.detector_angle < 180.0)) {
        // Cleared so that no angle outside the range stays in the problem.
        problem.detector_angle.reset();
        error(line, 0, name, "must lie between 0 and 180 degrees");
      }
    } else if (equal_ignoring_case(key, "difc")) {
      positive(problem.difc);
    } else if (equal_ignoring_case(key, "difa")) {
      any(problem.difa);
    } else if (equal_ignoring_case(key, "tzero")) {
      any(problem.tzero);
    } else if (equal_ignoring_case(key, "temperature")) {
      positive(problem.temperature);
    } else if (equal_ignoring_case(key, "pressure")) {
      any(problem.pressure);
    } else {
      error(line, 0, name, "unknown setting");
    }
  }

  // Returns 0 when the text is neither a whole number from 1 to 9 nor a system's name. A number
  // such as 3.5 falls through to the name comparison, matches nothing and ends as 0 too.
  static int system_code(std::string_view value) {
    if (const auto n = text::field_number(value); n && *n >= 1 && *n <= 9 && *n == std::floor(*n))
      return static_cast<int>(*n);
    for (int code = 1; code <= 9; ++code)
      if (equal_ignoring_case(lattice::crystal_system(code)->lower_name, text::trimmed(value)))
        return code;
    return 0;
  }

  // Accepts a number or the name of an emission line. Text that parses as a number is never tried
  // as a name, so −1 is reported as not positive and not as an unknown line. `name` is written
  // only when an emission line was found and the caller asked for it.
  std::optional<double> wavelength(std::string_view value, std::size_t line, std::size_t column,
                                   std::string_view field, std::string* name = nullptr) {
    if (const auto v = text::field_number(value)) {
      if (*v > 0.0) return v;
      error(line, column, field, "the wavelength must be positive");
      return std::nullopt;
    }
    if (const auto emission = measured::find_emission_line(value)) {
      if (name) *name = std::string(emission->name);
      return emission->wavelength;
    }
    error(line, column, field,
          quoted(value) + " is neither a wavelength nor a known emission line");
    return std::nullopt;
  }

  // The header's columns, or empty after reporting why not.
  std::optional<std::vector<Column>> header(const Record& r) {
    std::vector<Column> columns;
    std::array<std::size_t, 10> where{};  // column number of each kind, 0: absent
    std::string axis_name;
    bool ok = true;
    for (std::size_t i = 0; i < r.fields.size(); ++i) {
      const std::string_view name = text::trimmed(r.fields[i]);
      std::optional<Column> c;
      if (equal_ignoring_case(name, "h"))
        c = Column::h;
      else if (equal_ignoring_case(name, "k"))
        c = Column::k;
      else if (equal_ignoring_case(name, "l"))
        c = Column::l;
      else if (equal_ignoring_case(name, "sigma"))
        c = Column::sigma;
      else if (equal_ignoring_case(name, "wavelength") || equal_ignoring_case(name, "line"))
        c = Column::wavelength;
      else if (equal_ignoring_case(name, "phase"))
        c = Column::phase;
      else if (equal_ignoring_case(name, "use"))
        c = Column::use;
      else if (equal_ignoring_case(name, "intensity"))
        c = Column::intensity;
      else if (equal_ignoring_case(name, "label"))
        c = Column::label;
      else if (const auto axis = measured::parse_axis(name)) {
        // Any axis name maps to the same Column, so "d" next to "two_theta" clashes here. It is
        // caught before `problem.axis` changes, and the message can then name the axis that came
        // first.
        if (where[static_cast<std::size_t>(Column::axis)] != 0) {
          error(r.line, i + 1, name, "a second axis column: the peaks already give " + axis_name);
          ok = false;
          continue;
        }
        problem.axis = *axis;
        axis_name = std::string(name);
        c = Column::axis;
      }
      if (!c) {
        error(r.line, i + 1, name, "unknown column");
        ok = false;
        continue;
      }
      auto& at = where[static_cast<std::size_t>(*c)];
      // Because "wavelength" and "line" share one kind, a header with both is reported here as
      // well.
      if (at != 0) {
        error(r.line, i + 1, name, "the column is named twice");
        ok = false;
      }
      at = i + 1;
      columns.push_back(*c);
    }
    for (const auto& [c, name] :
         {std::pair{Column::h, "h"}, std::pair{Column::k, "k"}, std::pair{Column::l, "l"}})
      if (where[static_cast<std::size_t>(c)] == 0) {
        error(r.line, 0, name, "the header has no column " + std::string(name));
        ok = false;
      }
    if (where[static_cast<std::size_t>(Column::axis)] == 0) {
      error(r.line, 0, "", "the header has no axis column (two_theta, d, q, energy or tof)");
      ok = false;
    }
    if (!ok) return std::nullopt;
    // Kept in the header's order, so that `columns[i]` is field i's.
    columns.clear();
    // By now each field has a kind of its own, so exactly one slot of `where` equals i + 1 and
    // `columns` ends as long as the header. For "k h l d", `where` starts 2, 1, 3, 4 and the
    // result is k, h, l, axis.
    for (std::size_t i = 0; i < r.fields.size(); ++i)
      for (std::size_t c = 0; c < where.size(); ++c)
        if (where[c] == i + 1) columns.push_back(static_cast<Column>(c));
    return columns;
  }

  // Turns one record into a peak. The fields are all checked even after a fault, so one row can
  // report several errors, and the peak is stored only if there were none. `columns` and `names`
  // run parallel to the header's fields.
  void row(const Record& r, const std::vector<Column>& columns,
           const std::vector<std::string>& names) {
    if (!r.fault.empty()) return error(r.line, 0, "", r.fault);
    if (r.fields.size() > columns.size())
      return error(r.line, columns.size() + 1, "",
                   "more fields (" + std::to_string(r.fields.size()) +
                       ") than the header has columns (" + std::to_string(columns.size()) + ")");
    Peak peak;
    peak.line = r.line;
    bool ok = true;
    bool have_observed = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      // A row shorter than the header is read as if its missing fields were empty: harmless for
      // optional columns, an error for h, k, l and the axis.
      const std::string_view text =
          i < r.fields.size() ? text::trimmed(r.fields[i]) : std::string_view{};
      const std::string& name = names[i];
      const std::size_t column = i + 1;
      const auto fail = [&](std::string message) {
        error(r.line, column, name, std::move(message));
        ok = false;
      };
      const bool required = columns[i] == Column::h || columns[i] == Column::k ||
                            columns[i] == Column::l || columns[i] == Column::axis;
      if (text.empty()) {
        if (required) fail("no value");
        // An empty optional field leaves the peak's default in place.
        continue;
      }
      // Parsed once for all kinds of column. Failing to be a number is no error in itself, since
      // labels and phases come this way too; only the cases that call `numeric` report it.
      const auto value = text::field_number(text);
      const auto numeric = [&]() -> bool {
        if (!value) fail(quoted(text) + " is not a number");
        return value.has_value();
      };
      switch (columns[i]) {
        case Column::h:
        case Column::k:
        case Column::l:
          if (numeric()) peak.hkl[static_cast<std::size_t>(columns[i])] = *value;
          break;
        case Column::axis:
          if (numeric()) {
            peak.observed = *value;
            have_observed = true;
          }
          break;
        case Column::sigma:
          if (numeric()) {
            if (*value > 0.0)
              peak.sigma = *value;
            else
              fail("sigma must be positive, not " + std::string(text));
          }
          break;
        case Column::wavelength: {
          // wavelength() records its own error and its empty result does not reach `ok`, so a
          // growing error list is what marks the row as bad.
          const std::size_t before = out.errors.size();
          peak.wavelength = wavelength(text, r.line, column, name, &peak.wavelength_name);
          ok = ok && out.errors.size() == before;
          break;
        }
        case Column::phase:
          if (equal_ignoring_case(text, "sample"))
            peak.phase = measured::Phase::sample;
          else if (equal_ignoring_case(text, "standard"))
            peak.phase = measured::Phase::standard;
          else
            fail(quoted(text) + " is no phase (sample or standard)");
          break;
        case Column::use:
          if (text == "1")
            peak.use = true;
          else if (text == "0")
            peak.use = false;
          else
            fail(std::string("use must be 1 or 0, not ") + quoted(text));
          break;
        case Column::intensity:
          if (numeric()) peak.intensity = *value;
          break;
        case Column::label:
          peak.label = std::string(text);
          break;
      }
    }
    // Checked only for rows without a fault: an index that failed to parse was never assigned, and
    // testing it could add a second, misleading error.
    if (ok && have_observed && peak.hkl == std::array<double, 3>{0, 0, 0})
      return error(r.line, 0, "", "h k l is 0 0 0");
    if (ok && have_observed) problem.peaks.push_back(std::move(peak));
  }
};

std::vector<Record> csv_records(std::string_view text, std::size_t first_line) {
  std::vector<Record> out;
  records::TextSource source(text);
  records::CsvReader reader(source);
  for (records::CsvRecord record; reader.next(record);) {
    Record r;
    r.fields = record.fields;
    r.line = record.line + first_line - 1;
    if (record.fault == records::CsvRecord::Fault::unterminated_quote)
      r.fault = "a quoted field is not closed";
    if (record.fault == records::CsvRecord::Fault::too_long) r.fault = "the record is too long";
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace

std::optional<Layout> layout_of(std::string_view file_name) {
  // The last dot decides, so "run.1.csv" is CSV. A name without a dot or with another ending gives
  // no layout, and the choice is left to the caller.
  const std::size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  const std::string_view ext = file_name.substr(dot + 1);
  if (equal_ignoring_case(ext, "csv")) return Layout::csv;
  if (equal_ignoring_case(ext, "tsv")) return Layout::tsv;
  if (equal_ignoring_case(ext, "txt")) return Layout::txt;
  return std::nullopt;
}

std::string ReadError::text() const {
  std::string t = file + ":" + std::to_string(line) + ": ";
  if (column > 0) t += "column " + std::to_string(column) + " ";
  if (!field.empty()) t += "(" + field + ") ";
  if (column > 0 || !field.empty()) t.back() = ':', t += ' ';
  return t + message;
}

PeakListReading read_peak_list(std::string_view text, std::string_view file_name, Layout layout) {
  Reader reader;
  reader.file = std::string(file_name);
  // Has to happen before the split: the offsets are relative to the shortened text, which is also
  // what the CSV branch slices.
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  const Lines lines = split_lines(text);

  // Settings and comments up to the header.
  std::size_t header = 0;
  std::vector<std::string> seen;
  // Leaves `header` as the index of the first line that is neither blank nor a comment, or as the
  // number of lines if there is none.
  while (header < lines.text.size() &&
         (blank(lines.text[header]) || text::trimmed(lines.text[header]).starts_with('#'))) {
    const std::string_view line = text::trimmed(lines.text[header]);
    if (!line.empty()) {
      const std::string_view body = text::trimmed(line.substr(1));
      const std::size_t equals = body.find('=');
      // A comment without `=` is free text and is skipped. One that contains `=` is taken as a
      // setting, so a remark such as "# a = b" is reported as an unknown setting. Only the first
      // `=` separates, and the value may contain more.
      if (equals != std::string_view::npos)
        reader.setting(text::trimmed(body.substr(0, equals)),
                       text::trimmed(body.substr(equals + 1)), header + 1, seen);
    }
    ++header;
  }

  const auto no_header = [&] {
    reader.error(std::clamp<std::size_t>(header, 1, std::max<std::size_t>(lines.text.size(), 1)), 0,
                 "", "no header row naming the columns");
    return std::move(reader.out);
  };
  if (header == lines.text.size()) return no_header();
  // For txt the header row alone decides, and its answer holds for all rows: one comma there makes
  // the whole list CSV. A tsv list is split at tabs whatever it contains.
  const bool csv =
      layout == Layout::csv ||
      (layout == Layout::txt && lines.text[header].find(',') != std::string_view::npos);
  std::vector<Record> records;
  if (csv) {
    records = csv_records(text.substr(lines.offset[header]), header + 1);
  } else {
    for (std::size_t i = header; i < lines.text.size(); ++i) {
      if (blank(lines.text[i])) continue;
      records.push_back({split_on(lines.text[i], layout == Layout::txt), i + 1, ""});
    }
  }

  // (A second byte-order mark and nothing else leaves the CSV reader no record.)
  if (records.empty()) return no_header();
  const auto columns = reader.header(records.front());
  if (!columns) return std::move(reader.out);
  std::vector<std::string> names;
  for (const std::string& f : records.front().fields) names.emplace_back(text::trimmed(f));
  for (std::size_t i = 1; i < records.size(); ++i) {
    const Record& r = records[i];
    // Comments among the rows are dropped before their fault or field count is looked at. Settings
    // are not read here, so they must stand above the header.
    if (!r.fields.empty() && text::trimmed(r.fields.front()).starts_with('#')) continue;
    reader.row(r, *columns, names);
  }
  // Reported only if nothing else went wrong; when rows were refused, their own errors already
  // explain the empty list.
  if (reader.problem.peaks.empty() && reader.out.errors.empty())
    reader.error(records.front().line, 0, "", "the list has no peaks after its header");
  if (reader.out.errors.empty()) reader.out.problem = std::move(reader.problem);
  return std::move(reader.out);
}

}  // namespace latfit::peaks
