// RFC 4180 records as spreadsheets write them, and the faults a manifest can have.
#include "records/csv_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/byte_source.hpp"

namespace latfit::records {
namespace {

// line is where the record starts, counted from 1, so numbers skip after a quoted line break.
// fault is last and has a default, so a wanted record can be written as fields and line alone.
struct Read {
  std::vector<std::string> fields;
  std::size_t line;
  CsvRecord::Fault fault = CsvRecord::Fault::none;
};

std::vector<Read> read_all(const std::string& text) {
  records::TextSource source(text);
  CsvReader reader(source);
  std::vector<Read> records;
  // The same record goes into each call of next, so its fields are copied out before the next
  // call. A record with a fault does not end the loop.
  for (CsvRecord record; reader.next(record);)
    records.push_back({record.fields, record.line, record.fault});
  return records;
}

TEST(CsvReader, ReadsRecordsAsRfc4180HasThem) {
  using F = CsvRecord::Fault;
  const struct {
    const char* name;
    std::string text;
    std::vector<Read> want;
  } cases[] = {
      {"lf", "a,b\n1,2\n", {{{"a", "b"}, 1}, {{"1", "2"}, 2}}},
      {"cr lf, no last end", "a,b\r\n1,2", {{{"a", "b"}, 1}, {{"1", "2"}, 2}}},
      {"byte-order mark", "\xEF\xBB\xBFproblem\r\nX\r\n", {{{"problem"}, 1}, {{"X"}, 2}}},
      {"not a mark", "\xEF\xBBx\n", {{{"\xEF\xBBx"}, 1}}},
      {"quoted comma, quote, line break",
       "\"a,b\",\"say \"\"hi\"\"\",\"two\r\nlines\"\nnext\n",
       {{{"a,b", "say \"hi\"", "two\r\nlines"}, 1}, {{"next"}, 3}}},
      {"empty fields", ",,\n\"\",x\n", {{{"", "", ""}, 1}, {{"", "x"}, 2}}},
      {"empty lines are none", "\n\r\na\n\n\nb\n", {{{"a"}, 3}, {{"b"}, 6}}},
      {"a lone CR is text", "a\rb,c\n", {{{"a\rb", "c"}, 1}}},
      {"a quote inside a field is text", "5\" disc,x\n", {{{"5\" disc", "x"}, 1}}},
      {"an unterminated quote: the next lines go on",
       "a,\"open\nb,c\nd\n",
       {{{"a", "open\nb,c\nd\n"}, 1, F::unterminated_quote}, {{"b", "c"}, 2}, {{"d"}, 3}}},
      {"empty", "", {}},
      {"only a mark", "\xEF\xBB\xBF", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Read> got = read_all(c.text);
    // A wrong count must stop the test here, as the loop indexes both lists by i.
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].fields, c.want[i].fields) << i;
      EXPECT_EQ(got[i].line, c.want[i].line) << i;
      EXPECT_EQ(got[i].fault, c.want[i].fault) << i;
    }
  }
}

TEST(CsvReader, RefusesARecordLongerThanItsLimitAndGoesOnAtTheNextLine) {
  // With the x and the comma, kLongestCsvRecord + 12 bytes stand before the LF.
  const std::string text = "x," + std::string(kLongestCsvRecord + 10, 'y') + "\nnext\n";
  const std::vector<Read> got = read_all(text);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].fault, CsvRecord::Fault::too_long);
  EXPECT_EQ(got[1].fields, std::vector<std::string>{"next"});
  EXPECT_EQ(got[1].line, 2u);
}

}  // namespace
}  // namespace latfit::records
