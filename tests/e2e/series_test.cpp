// latfit --manifest on the real binary: the table, the faults of a manifest and of its rows in
// their exact words, and each table row against a single run of its problem.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace latfit::e2e {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the CR LF of the example files, so the sandbox gets them byte for byte. A file
// that cannot be opened is not reported here: the result is then an empty string.
std::string example(const std::string& file) {
  std::ifstream in(fs::path(LATFIT_EXAMPLES_DIR) / file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Empty parts between two separators are kept, but nothing is added after a final one: "a,,b"
// gives three parts, "a,b," gives two and an empty text none. Quotes have no meaning here, so a
// quoted CSV field that holds the separator is cut as well.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// Lines without their CR LF or LF.
std::vector<std::string> lines_of(const std::string& text) {
  // A closing line break adds no empty last line, so the sizes the tests check are numbers of real
  // lines.
  std::vector<std::string> lines = split(text, '\n');
  for (std::string& line : lines)
    if (!line.empty() && line.back() == '\r') line.pop_back();
  return lines;
}

// The problems go into data/, so a manifest at the top of the sandbox must name them as
// data/CUBIC, while one inside data/ can say just CUBIC.
void with_examples(const Sandbox& sandbox) {
  for (const char* name : {"CUBIC", "HEXAGONAL", "MONOCLINIC"})
    sandbox.write(std::string("data/") + name + ".KVI", example(std::string(name) + ".KVI"));
}

// Each case expects exit status 2, the one message on standard error, nothing on standard output
// and no table file. The last case has a header and no rows, so a fault of the header is told even
// when there is nothing to run.
TEST(Series, AManifestThatCannotBeUsedStopsBeforeAnythingRuns) {
  const struct {
    const char* name;
    std::string manifest;
    std::vector<std::string> options;
    std::string error;
  } cases[] = {
      {"empty", "", {}, "latfit: series.csv line 1: the manifest is empty (no header)\n"},
      {"no problem column",
       "file,T\r\nX,1\r\n",
       {},
       "latfit: series.csv line 1: the header has no column \"problem\"\n"},
      {"a result's name",
       "problem,a\r\nX,1\r\n",
       {},
       "latfit: series.csv line 1: the column 'a' has the name of a column of the table; "
       "rename it\n"},
      {"the row column",
       "row,problem\r\n1,X\r\n",
       {},
       "latfit: series.csv line 1: the column 'row' has the name of a column of the table; "
       "rename it\n"},
      {"--x names no column",
       "problem,T\r\nX,1\r\n",
       {"--x", "Temp"},
       "latfit: series.csv line 1: no column 'Temp' for --x\n"},
      {"m20 with --diagnostics",
       "problem,m20\r\nX,1\r\n",
       {"--diagnostics"},
       "latfit: series.csv line 1: the column 'm20' has the name of a column of the table; "
       "rename it\n"},
      {"a column twice",
       "problem,T,T\r\n",
       {},
       "latfit: series.csv line 1: the column 'T' is named twice\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A sandbox for each case keeps a table written by one case from being taken for the output of
    // the next.
    Sandbox sandbox;
    with_examples(sandbox);
    sandbox.write("series.csv", c.manifest);
    std::vector<std::string> arguments = {"--manifest", "series.csv", "--table", "out.csv"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const RunResult run = sandbox.run_with(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.screen, c.error);
    EXPECT_EQ(run.output, "");
    EXPECT_FALSE(sandbox.exists("out.csv"));
  }
}

// A series' summary lines round their s.u.s by --su-rule, as a PROBLEM's do.
TEST(Series, SummaryLinesFollowTheSuRule) {
  Sandbox sandbox;
  with_examples(sandbox);
  sandbox.write("series.csv", "problem\r\ndata/CUBIC.KVI\r\n");
  const RunResult series =
      sandbox.run_with({"--manifest", "series.csv", "--table", "out.csv", "--su-rule", "9"});
  const RunResult problem = sandbox.run_with({"-o", ".", "--su-rule", "9", "data/CUBIC.KVI"});
  EXPECT_EQ(series.status, 0);
  // This guards the comparison below: if both runs ignored --su-rule, their lines would still
  // agree, so the rounding itself is first pinned on the single run.
  ASSERT_NE(problem.output.find("a=5.6401(1) "), std::string::npos) << problem.output;
  // The same line, but for M20 and the flagged count, which a series computes for its table.
  EXPECT_EQ(series.output, problem.output.substr(0, problem.output.find("  M12=")) + "\n");
}

TEST(Series, ABadRowIsToldByFileAndLineAndTheOthersGoOn) {
  Sandbox sandbox;
  with_examples(sandbox);
  sandbox.write("series.csv",
                "\xEF\xBB\xBFproblem,T\r\n"
                "data/CUBIC.KVI,300\r\n"
                "data/NONE.KVI,310\r\n"
                "data/HEXAGONAL\r\n"
                "data/MONOCLINIC,RT\r\n"
                "data/CUBIC,350\r\n"
                "data/HEXAGONAL,\"360\r\n");
  const RunResult run = sandbox.run_with({"--manifest", "series.csv", "--table", "out.csv",
                                          "--reports", "--x", "T", "--fit", "linear"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.screen,
            "series.csv line 3: data/NONE.KVI: cannot open the data file: No such file or "
            "directory\n"
            "series.csv line 4: too few fields (1 for 2 columns)\n"
            "series.csv line 5: x 'RT' is not a number: the row is left out of the fit\n"
            "series.csv line 6: data/CUBIC.KVI would write the same reports as line 2, "
            "data/CUBIC.KVO\n"
            "series.csv line 7: a quote opened on line 7 is never closed\n");
  const std::vector<std::string> table = lines_of(*sandbox.read("out.csv"));
  // The count is one header, six rows and one more line for the break inside the last row: 1 + 6 +
  // 1 = 8.
  ASSERT_EQ(table.size(), 8u);  // the last row's open field holds a line break
  // Row 4, with x 'RT', has status 0: an unusable x only keeps the row out of the fit, and its
  // refinement still counts as done.
  const std::vector<std::string> status = {"0", "1", "1", "0", "1", "1"};
  // The last row's open quote holds its line break: its fields are not split here.
  EXPECT_EQ(table[6], "6,data/HEXAGONAL,\"360");
  EXPECT_TRUE(table[7].starts_with("\",1,a quote opened on line 7 is never closed,")) << table[7];
  // The manifest's own columns come before the status, so with row, problem and T in front the
  // status is field 3. Row 3 has no T at all and must still have its status there, which shows
  // that the missing field is written as an empty one. Row 6 is left out because it spans two
  // lines.
  for (std::size_t row = 1; row <= 5; ++row) {
    const std::vector<std::string> fields = split(table[row], ',');
    EXPECT_EQ(fields[0], std::to_string(row));
    EXPECT_EQ(fields[3], status[row - 1]) << table[row];
  }
  EXPECT_TRUE(sandbox.exists("data/CUBIC.KVO"));
  // The reports of row 4 show that the problem was really run, although its x could not be used.
  EXPECT_TRUE(sandbox.exists("data/MONOCLINIC.KVR"));
  // One point is left for the fit of the cubic a: too few for a line, so the row is empty.
  EXPECT_TRUE(sandbox.exists("out.fit.csv"));
}

TEST(Series, WritesNoReportsUnlessAskedAndTheTableOnStandardOutputTurnsTheLinesOff) {
  Sandbox sandbox;
  with_examples(sandbox);
  // The bare names are found because they are taken relative to the manifest's directory, data/.
  // Naming CUBIC twice is no fault here: without --reports the two rows have no files to clash
  // over.
  sandbox.write("data/series.csv", "problem\nCUBIC\nCUBIC\n");
  const RunResult run = sandbox.run_with({"--manifest", "data/series.csv", "--table", "-"});
  EXPECT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(run.screen, "");
  const std::vector<std::string> table = lines_of(run.output);
  ASSERT_EQ(table.size(), 3u);
  EXPECT_TRUE(table[0].starts_with("row,problem,status,reason,system,n,a,a_su,b,b_su,"));
  EXPECT_TRUE(table[0].ends_with(",V,V_su,zero,zero_su,qcorr,qcorr_su,fit"));
  EXPECT_TRUE(table[1].starts_with("1,CUBIC,0,,cubic,12,"));
  // Dropping two characters removes "1," and "2,", so the rows of the same problem may differ in
  // nothing but their number.
  EXPECT_EQ(table[1].substr(2), table[2].substr(2));
  EXPECT_FALSE(sandbox.exists("data/CUBIC.KVO"));
}

// Without --reports nothing is laid out, yet a row's messages are still those of a single run:
// the notes of the checked functions and the stop reason of a singular tensor, in order.
TEST(Series, ARowToldWithoutReportsHasTheMessagesOfASingleRun) {
  Sandbox sandbox;
  with_examples(sandbox);
  std::ifstream golden(fs::path(LATFIT_GOLDEN_DIR) / "abort_singular_tensor/ZEROG.KVI",
                       std::ios::binary);
  std::ostringstream zerog;
  zerog << golden.rdbuf();
  sandbox.write("data/ZEROG.KVI", zerog.str());
  sandbox.write("series.csv", "problem\ndata/ZEROG\ndata/CUBIC\n");
  const auto series = [&](bool reports) {
    std::vector<std::string> arguments = {"--manifest", "series.csv", "--table", "t.csv"};
    if (reports) arguments.push_back("--reports");
    return sandbox.run_with(arguments);
  };
  // This run must come before the others: the check for a missing ZEROG.KVO is only meaningful
  // while no run that writes reports has taken place in this sandbox.
  const RunResult without = series(false);
  EXPECT_FALSE(sandbox.exists("data/ZEROG.KVO"));
  const RunResult single = sandbox.run_with({"data/ZEROG"});
  // Without a message from the checked functions in the single run, the comparison below would
  // prove little.
  ASSERT_NE(single.screen.find("SQRT ERROR"), std::string::npos) << single.screen;
  for (const RunResult& run : {without, series(true)}) {
    EXPECT_EQ(run.status, single.status);
    std::string told;
    for (const std::string& line : lines_of(run.screen)) {
      ASSERT_TRUE(line.starts_with("series.csv line 2: ")) << line;
      told += line.substr(19) + "\n";
    }
    EXPECT_EQ(told, single.screen);
    // Only the first line is compared, since the series goes on to tell CUBIC as well.
    EXPECT_EQ(lines_of(run.output)[0], lines_of(single.output)[0]);
    // Standard error is a pipe: no progress line.
    EXPECT_EQ(run.screen.find_first_of("\r\x1b"), std::string::npos);
  }
}

// The value of a TSV column and how far it is rounded: half a unit of its last digit.
double tolerance(const std::string& text) {
  // "5.6401" has four digits after the point, so the result is 0.00005; "12" has no point and
  // gives 0.5. Digits are counted to the end of the text, so the value must be in plain decimal
  // notation.
  const std::size_t point = text.find('.');
  return point == std::string::npos ? 0.5 : 0.5 * std::pow(10.0, -double(text.size() - point - 1));
}

TEST(Series, EachRowHoldsTheValuesOfASingleRun) {
  Sandbox sandbox;
  with_examples(sandbox);
  sandbox.write("series.csv", "problem\ndata/CUBIC\ndata/HEXAGONAL\ndata/MONOCLINIC\n");
  const RunResult series = sandbox.run_with({"--manifest", "series.csv", "--table", "-"});
  ASSERT_EQ(series.status, 0) << series.screen;
  const std::vector<std::string> table = lines_of(series.output);
  const std::vector<std::string> header = split(table[0], ',');
  for (std::size_t row = 1; row < table.size(); ++row) {
    const std::vector<std::string> fields = split(table[row], ',');
    const RunResult single = sandbox.run_with({"--format", "tsv", split(fields[1], '\n')[0]});
    ASSERT_EQ(single.status, 0);
    const std::vector<std::string> tsv_header = split(lines_of(single.output)[0], '\t');
    const std::vector<std::string> tsv = split(lines_of(single.output)[1], '\t');
    for (std::size_t t = 1; t < tsv_header.size(); ++t) {
      std::string name = tsv_header[t];
      // The sigma takes two bytes in UTF-8, so substr(2) removes exactly that letter: "σa" becomes
      // "a_su", the table's name for the same figure.
      if (name.starts_with("σ")) name = name.substr(2) + "_su";
      if (name == "name" || name == "reason") continue;
      // Columns are matched by name, so the two formats may order them differently, but each TSV
      // column compared must exist in the table.
      const auto column = std::find(header.begin(), header.end(), name);
      ASSERT_NE(column, header.end()) << name;
      const std::string& ours = fields[std::size_t(column - header.begin())];
      SCOPED_TRACE(table[row] + "\n" + name + ": " + ours + " against " + tsv[t]);
      if (tsv[t].empty() || name == "status" || name == "system" || name == "n") {
        EXPECT_EQ(ours, tsv[t]);
      } else {
        // The TSV value is the rounded one, so its digits set the tolerance. The factor leaves
        // room for floating-point error when a value lies right on the rounding limit. An empty
        // cell where the single run has a number makes std::stod throw, which fails the test.
        EXPECT_NEAR(std::stod(ours), std::stod(tsv[t]), tolerance(tsv[t]) * 1.000001);
      }
    }
  }
}

// --diagnostics: m20 and flagged as the summary line of a single run has them ("M20=34.5  1
// flagged"); a stopped row has them empty; without the option a column named m20 is the user's.
TEST(Series, TheDiagnosticColumnsHoldTheFiguresOfASingleRun) {
  Sandbox sandbox;
  with_examples(sandbox);
  sandbox.write("series.csv", "problem\ndata/CUBIC\ndata/HEXAGONAL\ndata/MONOCLINIC\ndata/NONE\n");
  const RunResult series =
      sandbox.run_with({"--manifest", "series.csv", "--table", "-", "--diagnostics"});
  // The status is 1 because data/NONE has no data file; the other three rows must still be
  // complete.
  ASSERT_EQ(series.status, 1) << series.screen;
  const std::vector<std::string> table = lines_of(series.output);
  ASSERT_EQ(table.size(), 5u);
  ASSERT_TRUE(table[0].ends_with(",fit,m20,flagged")) << table[0];
  for (std::size_t row = 1; row < 4; ++row) {
    const std::vector<std::string> fields = split(table[row], ',');
    // Both figures are counted from the end, whatever stands before them. This relies on flagged
    // being filled in, since split drops an empty last field.
    const std::string& m20 = fields[fields.size() - 2];
    const std::string& flagged = fields.back();
    const std::string line = lines_of(sandbox.run_with({fields[1]}).output)[0];
    SCOPED_TRACE(table[row] + "\n" + line);
    // Only the "M" is searched for, because the number after it varies: the summary line of CUBIC
    // has M12, not M20.
    const std::size_t m = line.find("  M");
    ASSERT_NE(m, std::string::npos);
    const std::size_t equals = line.find('=', m);
    // The value ends at the next pair of blanks: from "  M20=34.5  1 flagged" the text taken is
    // "34.5". It has one decimal, hence the 0.05 below.
    const std::size_t end = line.find("  ", equals);
    const std::string shown = line.substr(equals + 1, end - equals - 1);
    EXPECT_NEAR(std::stod(m20), std::stod(shown), 0.05 * 1.000001);
    // The two blanks in front make the whole count match: a table value of 1 does not pass for a
    // line ending in "11 flagged".
    EXPECT_TRUE(line.ends_with("  " + flagged + " flagged"));
  }
  EXPECT_TRUE(table[4].ends_with(",,")) << table[4];

  // The same column name is refused when --diagnostics is given, as the manifest cases above
  // check; here it must be accepted, and the header must still end with fit.
  sandbox.write("own.csv", "problem,m20\ndata/CUBIC,7\n");
  const RunResult own = sandbox.run_with({"--manifest", "own.csv", "--table", "-"});
  EXPECT_EQ(own.status, 0) << own.screen;
  EXPECT_TRUE(lines_of(own.output)[0].ends_with(",fit")) << own.output;
}

}  // namespace
}  // namespace latfit::e2e
