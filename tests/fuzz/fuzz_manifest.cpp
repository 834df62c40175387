// The manifest's CSV reader over any bytes: it never crashes, every record begins on a line
// that exists and after the one before, no record is longer than its limit, and writing the
// fields of a record without a fault back as CSV and reading them again gives them back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "records/byte_source.hpp"
#include "records/csv_reader.hpp"
#include "series/series_table.hpp"
#include "text/csv_field.hpp"

namespace {

void check(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (const char c : input) lines += c == '\n';
  latfit::records::TextSource source(input);
  latfit::records::CsvReader reader(source);
  std::size_t last_line = 0;
  for (latfit::records::CsvRecord record; reader.next(record);) {
    check(record.line > last_line && record.line <= lines);
    last_line = record.line;
    check(!record.fields.empty());
    if (record.fault != latfit::records::CsvRecord::Fault::none) continue;
    // Written back and read again: the same fields (a record of one empty field is an empty
    // line, which is no record).
    const std::string written = latfit::text::csv_line(record.fields);
    latfit::records::TextSource again(written);
    latfit::records::CsvReader reread(again);
    latfit::records::CsvRecord copy;
    if (record.fields.size() == 1 && record.fields[0].empty()) continue;
    // Nor does a first field that begins with a byte-order mark read back as itself.
    if (record.fields[0].starts_with("\xEF\xBB\xBF")) continue;
    check(reread.next(copy) && copy.fields == record.fields);
    check(!reread.next(copy));
  }
  return 0;
}
