// A series' manifest: a CSV file whose header names the columns, one of them `problem` (a data
// file, relative to the manifest's folder unless absolute), the others whatever the user keeps
// beside it (temperature, pressure, a sample name). Rows are read one at a time.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "driver/files.hpp"
#include "records/csv_reader.hpp"

namespace latfit::program {

struct ManifestRow {
  std::size_t number = 0;  // from 1, in the order of the file
  std::size_t line = 0;    // where the row begins
  // As many as the header has columns: missing ones empty, extra ones dropped.
  std::vector<std::string> fields;
  // Why the row cannot be run ("too few fields (2 of 3)"); empty when it can.
  std::string fault;
};

class Manifest {
 public:
  // The manifest at `path` with its header read, or why it cannot be used ("FILE line 1: ...").
  static std::variant<std::unique_ptr<Manifest>, std::string> open(driver::Files& files,
                                                                   const std::string& path);

  const std::string& path() const { return shown_; }
  // "" or a folder ending in '/'.
  const std::string& folder() const { return folder_; }
  const std::vector<std::string>& columns() const { return columns_; }
  std::size_t problem_column() const { return problem_column_; }
  std::optional<std::size_t> column(const std::string& name) const;

  // False after the last row.
  bool next(ManifestRow& row);

  // The data file a row names, as a path to open.
  std::string data_path(const ManifestRow& row) const;

  Manifest(std::unique_ptr<records::ByteSource> source, std::string shown, std::string folder)
      : source_(std::move(source)),
        reader_(*source_),
        shown_(std::move(shown)),
        folder_(std::move(folder)) {}

 private:
  std::unique_ptr<records::ByteSource> source_;
  records::CsvReader reader_;
  std::string shown_;
  std::string folder_;
  std::vector<std::string> columns_;
  std::size_t problem_column_ = 0;
  std::size_t rows_ = 0;
  records::CsvRecord record_;
};

}  // namespace latfit::program
