// Records of a CSV file as RFC 4180 has them: fields separated by commas, records by CR LF or
// LF, a field in double quotes may hold commas, line breaks and doubled quotes (""). Spreadsheet
// exports begin with a UTF-8 byte-order mark, which is skipped, and an empty line is no record.
// Read as a stream, so a manifest of any length is held one record at a time.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "records/byte_source.hpp"

namespace latfit::records {

// Longest record kept; a longer one (an unterminated quote, mostly) is refused and reading
// goes on at the line after its first.
inline constexpr std::size_t kLongestCsvRecord = std::size_t{1} << 20;

struct CsvRecord {
  std::vector<std::string> fields;
  std::size_t line = 0;  // where the record begins, from 1
  enum class Fault { none, unterminated_quote, too_long };
  // With a fault, the fields are those read before it, and reading goes on at the line
  // after the record's first.
  Fault fault = Fault::none;
};

class CsvReader {
 public:
  explicit CsvReader(records::ByteSource& source) : source_(source) {}

  // False at the end of the file.
  bool next(CsvRecord& record);

 private:
  int peek();
  int get();
  // Puts back every byte taken since the record's first line break.
  void replay();

  records::ByteSource& source_;
  std::string data_;
  std::size_t next_ = 0;
  std::size_t line_ = 1;
  bool started_ = false;
  // The bytes of the current record from its first line break on, and the line after it.
  std::string since_first_break_;
  bool past_first_break_ = false;
  std::size_t line_after_first_break_ = 0;
};

}  // namespace latfit::records
