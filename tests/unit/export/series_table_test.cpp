// A table field is quoted only when it holds a comma, a quote or a line break, and a quote in
// it is doubled (RFC 4180), so that the manifest's own text comes back as it was read.
#include "series/series_table.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/csv_field.hpp"

namespace latfit {
namespace {

TEST(SeriesTable, QuotesAFieldOnlyWhenItMust) {
  const struct {
    std::string text, want;
  } cases[] = {
      {"", ""},
      {"5.099860207734327", "5.099860207734327"},
      {"LaB6 run 3", "LaB6 run 3"},
      {"LaB6, run 3", "\"LaB6, run 3\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"a\nb", "\"a\nb\""},
      {"a\rb", "\"a\rb\""},
  };
  for (const auto& c : cases) EXPECT_EQ(text::csv_field(c.text), c.want) << c.text;
  const std::vector<std::string> row = {"1", "P001.KVI", "LaB6, run 3", ""};
  EXPECT_EQ(text::csv_line(row), "1,P001.KVI,\"LaB6, run 3\",\r\n");
}

}  // namespace
}  // namespace latfit
