// The summary line and the TSV row of real problems: the figures the reports print, with the
// propagated s.u.s in parenthesis notation, and the reason of a stop with its counts.
#include "summary/summary.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analyse.hpp"
#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"
#include "text/printable.hpp"

namespace latfit {
namespace {

// One problem with all that the summary writers take, so that the line and the TSV row of a test
// come from the same solution.
struct Solved {
  lattice::Problem problem;
  lattice::Solution solution;
  analysis::Analysis analysis;
  std::string line(std::string_view path) const {
    return summary::summary_line(path, problem, solution, analysis);
  }
  std::string row(std::string_view path) const {
    return summary::tsv_row(path, problem, solution, analysis);
  }
};

// The order is fixed: the solution is computed from the problem as read, and the analysis from
// both. The members start empty and are filled in that order.
Solved solved_from_text(const std::string& text) {
  records::TextSource source(text);
  records::LineReader lines("T.KVI", source);
  Solved s{lattice::read_data_file(lines).problem, {}, {}};
  s.solution = lattice::solve(s.problem);
  analysis::AnalysisRequest request;
  // The figures expected in these tests, s.u.s included, come out with the diagnostics switched
  // off.
  request.diagnostics = false;
  s.analysis = analysis::analyse(s.problem, s.solution, request);
  return s;
}

// The path is relative to the test data folder, so "../examples/" leads to the folder beside it.
// Binary mode keeps the cards' line ends as they are in the file. A file that cannot be opened
// gives an empty text, not an error here, and shows up as a failed comparison later.
Solved solved(const std::string& relative) {
  std::ifstream in(std::string(LATFIT_TEST_DATA) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return solved_from_text(text.str());
}

// Splits at each tab and keeps empty fields, so the count is one more than the number of tabs:
// "a\t\tb" gives "a", "" and "b". This matters because a missing figure is an empty field, and
// dropping it would shift the columns after it.
std::vector<std::string> fields(const std::string& row) {
  std::vector<std::string> f;
  std::size_t start = 0;
  for (std::size_t tab; (tab = row.find('\t', start)) != std::string::npos; start = tab + 1)
    f.push_back(row.substr(start, tab - start));
  f.push_back(row.substr(start));
  return f;
}

// Each figure agrees with the full report's direct cell and e.s.d. (the monoclinic one's
// include the wavelength's e.s.d. as a common scale; the report widens otherwise).
TEST(Summary, LinesOfSolvedAndStoppedProblems) {
  // The number in parentheses counts units of the last digit shown: a=5.64014(10) has an s.u. of
  // 0.00010, and V=356(2) one of 2. A stopped problem has its reason in place of the cell and the
  // fit, and an invalid system code leaves out the system and the reflection count too.
  const struct {
    const char* file;
    const char* want;
  } cases[] = {
      {"../examples/CUBIC.KVI",
       "P  cubic  12 refl  a=5.64014(10) Å  V=179.419(10) Å³  zero=0.0486(16)°  fit 0.0246"},
      {"../examples/HEXAGONAL.KVI",
       "P  hexagonal  16 refl  a=3.24982(3) Å  c=5.20649(6) Å  V=47.6206(9) Å³  fit 0.0171"},
      {"../examples/MONOCLINIC.KVI",
       "P  monoclinic-b  30 refl  a=7.3120(3) Å  b=5.4864(2) Å  c=9.8749(3) Å  β=104.3479(19)°  "
       "V=383.79(3) Å³  fit 0.0847"},
      {"golden/triclinic_q_correction/TRICLINIC.KVI",
       "P  triclinic  30 refl  a=6.130(12) Å  b=7.312(14) Å  c=8.216(16) Å  α=95.303(7)°  "
       "β=103.711(7)°  γ=88.450(7)°  V=356(2) Å³  qcorr=0.0005(10)  fit 0.0406"},
      {"golden/rhombohedral_plain/RHOMB.KVI",
       "P  rhombohedral  18 refl  a=5.42714(3) Å  α=55.2788(5)°  V=100.6291(14) Å³  fit 0.0087"},
      {"golden/tetragonal_q_correction/TETRA.KVI",
       "P  tetragonal  16 refl  a=4.5933(3) Å  c=2.9584(2) Å  V=62.417(13) Å³  "
       "qcorr=-0.00006(5)  fit 0.0151"},
      {"golden/hexagonal_zero/HEXA.KVI",
       "P  hexagonal  16 refl  a=3.24985(7) Å  c=5.20655(11) Å  V=47.622(3) Å³  "
       "zero=0.1206(13)°  fit 0.0178"},
      {"golden/abort_singular_ls_matrix/FLAT.KVI",
       "P  triclinic  10 refl  singular least-squares matrix"},
      {"golden/abort_too_few_reflections/FEW.KVI",
       "P  tetragonal  1 refl  too few reflections (1 for 2 parameters)"},
      {"golden/abort_singular_tensor/ZEROG.KVI", "P  cubic  1 refl  singular reciprocal tensor"},
      {"golden/abort_invalid_symmetry/BADSYM.KVI", "P  invalid crystal-system code 10"},
  };
  // The header sets the width for every row, so a stopped problem must still fill its missing
  // figures with empty fields.
  const std::size_t columns = fields(summary::tsv_header()).size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Solved s = solved(c.file);
    EXPECT_EQ(s.line("P"), c.want);
    EXPECT_EQ(fields(s.row("P")).size(), columns);
  }
}

TEST(Summary, TsvColumnsHoldEachValueAndItsSuApart) {
  const std::vector<std::string> header = fields(summary::tsv_header());
  ASSERT_EQ(header.size(), 24u);
  // Looks a field up by its header name, so the checks do not depend on the column order. An
  // unknown name must fail explicitly, since the empty string returned for it would pass wherever
  // an empty field is wanted. A row shorter than the header throws from at().
  const auto column = [&](const std::vector<std::string>& row, const std::string& name) {
    for (std::size_t i = 0; i < header.size(); ++i)
      if (header[i] == name) return row.at(i);
    ADD_FAILURE() << "no column " << name;
    return std::string();
  };

  const auto cubic = fields(solved("../examples/CUBIC.KVI").row("examples/CUBIC.KVI"));
  // The s.u. keeps the digits it has in parentheses: 5.64014(10) is split into 5.64014 and
  // 0.00010, with the last zero kept. A figure that was not refined, such as the q correction
  // here, leaves both of its columns empty.
  const std::pair<const char*, const char*> want[] = {{"name", "examples/CUBIC.KVI"},
                                                      {"status", "0"},
                                                      {"system", "cubic"},
                                                      {"n", "12"},
                                                      {"a", "5.64014"},
                                                      {"σa", "0.00010"},
                                                      {"b", "5.64014"},
                                                      {"σb", "0.00010"},  // tied to a
                                                      {"alpha", "90"},
                                                      {"σalpha", ""},  // fixed: no s.u.
                                                      {"V", "179.419"},
                                                      {"σV", "0.010"},
                                                      {"zero", "0.0486"},
                                                      {"σzero", "0.0016"},
                                                      {"qcorr", ""},
                                                      {"σqcorr", ""},
                                                      {"fit", "0.0246"},
                                                      {"reason", ""}};
  for (const auto& [name, value] : want) EXPECT_EQ(column(cubic, name), value) << name;

  // An s.u. of units: the value is an integer and so is the s.u.
  const auto triclinic = fields(solved("golden/triclinic_q_correction/TRICLINIC.KVI").row("T"));
  EXPECT_EQ(column(triclinic, "V"), "356");
  EXPECT_EQ(column(triclinic, "σV"), "2");
  // The summary line shows this one as 0.0005(10): ten units of the fourth decimal, so 0.0010.
  EXPECT_EQ(column(triclinic, "qcorr"), "0.0005");
  EXPECT_EQ(column(triclinic, "σqcorr"), "0.0010");

  // This overload takes a status and a reason in place of a solved problem, for a data file that
  // could not be opened. Its row must be as wide as the others, with the figures empty.
  const auto missing =
      fields(summary::tsv_row("M.KVI", 1, "cannot open the data file: No such file"));
  ASSERT_EQ(missing.size(), header.size());
  EXPECT_EQ(column(missing, "status"), "1");
  EXPECT_EQ(column(missing, "system"), "");
  EXPECT_EQ(column(missing, "reason"), "cannot open the data file: No such file");
}

TEST(Summary, NoDegreesOfFreedomGiveTheFiguresWithoutSus) {
  // Two reflections for a and the zero.
  const Solved s = solved_from_text(
      "T\r\n    3    9   1.54056\r\n                  1   1   1   27.4134\r\n"
      "                  2   0   0   31.7527\r\n");
  // Two reflections less two parameters leave no degrees of freedom, which is not a stop, unlike
  // one reflection for two parameters. Without this check a stop would show only as a puzzling
  // difference in the line below.
  ASSERT_EQ(s.solution.stop, lattice::Stop::none);
  EXPECT_EQ(s.line("P"), "P  cubic  2 refl  a=5.63711 Å  V=179.130 Å³  zero=0.0326°  fit 0.0005");
}

TEST(Summary, AZeroSetOnTheControlCardIsShownAsGiven) {
  // The first field of the control card is 0 here, where the test above has 3, and the zero is
  // given as 0.05000 at the card's end.
  const Solved s = solved_from_text(
      "T\r\n    0    9   1.54056   0.00000   0.05000\r\n                  1   1   1   27.4134\r\n"
      "                  2   0   0   31.7527\r\n                  2   2   0   45.4951\r\n");
  const std::string line = s.line("P");
  // The text is matched up to the next figure, so an s.u. in parentheses or extra decimals after
  // 0.05 would fail.
  EXPECT_NE(line.find("  zero=0.05°  fit "), std::string::npos) << line;
  // Taken by position, not by name: a column added before the zero's moves it and breaks this
  // check.
  EXPECT_EQ(fields(s.row("P"))[18], "0.05");
}

TEST(Summary, PathsAreShownPrintable) {
  EXPECT_EQ(text::printable("dir/a b.KVI"), "dir/a b.KVI");
  // The length is given because the text holds a NUL, at which the constructor without a length
  // would stop after eight bytes. Each control byte and each byte outside ASCII is escaped by
  // itself, so the two bytes of a UTF-8 letter come out as two escapes.
  EXPECT_EQ(text::printable(std::string("\x1b]0;x\x07\tA\0\xC3\xA9", 11)),
            "\\x1B]0;x\\x07\\x09A\\x00\\xC3\\xA9");
}

}  // namespace
}  // namespace latfit
