#include "program/manifest.hpp"

#include <cerrno>
#include <cstring>  // for strerror

#include "text/printable.hpp"

namespace latfit::program {

namespace {

constexpr const char* kProblemColumn = "problem";

std::string fault_text(records::CsvRecord::Fault fault, std::size_t line) {
  switch (fault) {
    case records::CsvRecord::Fault::unterminated_quote:
      return "a quote opened on line " + std::to_string(line) + " is never closed";
    case records::CsvRecord::Fault::too_long:
      return "a row longer than " + std::to_string(records::kLongestCsvRecord) + " bytes";
    case records::CsvRecord::Fault::none:
      break;
  }
  return {};
}

// A record of one empty field is an empty line (CR LF across a read).
bool blank(const records::CsvRecord& record) {
  return record.fault == records::CsvRecord::Fault::none && record.fields.size() == 1 &&
         record.fields[0].empty();
}

}  // namespace

std::variant<std::unique_ptr<Manifest>, std::string> Manifest::open(driver::Files& files,
                                                                    const std::string& path) {
  const std::string shown = text::printable(path);
  int error = 0;
  auto source = files.open_for_reading(path, error);
  if (!source) return shown + ": cannot open the manifest: " + std::strerror(error);
  const std::size_t slash = path.rfind('/');
  auto manifest = std::make_unique<Manifest>(
      std::move(source), shown, slash == std::string::npos ? "" : path.substr(0, slash + 1));
  Manifest& m = *manifest;
  records::CsvRecord& header = m.record_;
  bool found = false;
  while ((found = m.reader_.next(header)) && blank(header)) {
  }
  if (!found) return shown + " line 1: the manifest is empty (no header)";
  const std::string at = shown + " line " + std::to_string(header.line) + ": ";
  if (header.fault != records::CsvRecord::Fault::none)
    return at + "the header: " + fault_text(header.fault, header.line);
  m.columns_ = header.fields;
  bool has_problem = false;
  for (std::size_t i = 0; i < m.columns_.size(); ++i) {
    for (std::size_t k = 0; k < i; ++k) {
      if (m.columns_[k] == m.columns_[i])
        return at + "the column " + text::in_quotes(m.columns_[i]) + " is named twice";
    }
    if (m.columns_[i] == kProblemColumn) {
      has_problem = true;
      m.problem_column_ = i;
    }
  }
  if (!has_problem) return at + "the header has no column \"problem\"";
  return manifest;
}

std::optional<std::size_t> Manifest::column(const std::string& name) const {
  for (std::size_t i = 0; i < columns_.size(); ++i)
    if (columns_[i] == name) return i;
  return std::nullopt;
}

bool Manifest::next(ManifestRow& row) {
  bool found = false;
  while ((found = reader_.next(record_)) && blank(record_)) {
  }
  if (!found) return false;
  row.number = ++rows_;
  row.line = record_.line;
  row.fault = fault_text(record_.fault, record_.line);
  const std::size_t n = columns_.size();
  if (row.fault.empty() && record_.fields.size() != n) {
    row.fault = std::string(record_.fields.size() < n ? "too few" : "too many") + " fields (" +
                std::to_string(record_.fields.size()) + " for " + std::to_string(n) + " columns)";
  }
  record_.fields.resize(n);
  row.fields.swap(record_.fields);
  if (row.fault.empty() && row.fields[problem_column_].empty()) row.fault = "no problem given";
  return true;
}

std::string Manifest::data_path(const ManifestRow& row) const {
  const std::string& problem = row.fields[problem_column_];
  return problem.starts_with('/') ? problem : folder_ + problem;
}

}  // namespace latfit::program
