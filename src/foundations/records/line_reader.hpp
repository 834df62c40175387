// Input records of a text file: a line is the bytes up to the next CR that is directly
// followed by LF. A lone CR is an ordinary character. A line that begins with 0x1A, or the
// physical end of the file where a line would begin, is the end of the file. A last line
// without its CR LF is a file-layer failure, and so is a line of more than 1 MiB before its
// CR LF. The file is read in chunks, so memory stays bounded however long the file or a line
// is.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "records/byte_source.hpp"

namespace latfit::records {

class LineReader {
 public:
  // `name` is the file's name as the failure reports show it.
  LineReader(std::string name, ByteSource& in);

  // The next line without its CR LF, or nullopt at the end of the file. The view stays valid
  // until the next call.
  std::optional<std::string_view> next();

  const std::string& name() const { return name_; }
  // 1-based number of the line last returned by next().
  std::int64_t line_number() const { return line_number_; }

 private:
  bool fill();
  [[noreturn]] void fail_too_long(std::size_t scan) const;
  [[noreturn]] void fail_lf_lines(const std::string& where) const;

  std::string name_;
  ByteSource& in_;
  // Not cleared when allocated: a short file touches only the pages its bytes fill.
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0, end_ = 0;
  std::int64_t line_number_ = 0;
  bool at_end_ = false;
};

}  // namespace latfit::records
