// latfit strain and latfit eos on the real binary: their tables against the library's figures
// for the same cells, the files they write, and their usage and input errors in their words.
#include <gtest/gtest.h>
#include <unistd.h>  // for link, symlink

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "eos/eos_fit.hpp"
#include "harness.hpp"
#include "series/series_table.hpp"
#include "strain/cell_table.hpp"
#include "strain/strain_fit.hpp"

namespace latfit::e2e {
namespace {

// The monoclinic series of doc/strain.md, with s.u.s.
const std::string kMonoclinic =
    "T,a,a_su,b,b_su,c,c_su,alpha,alpha_su,beta,beta_su,gamma,gamma_su\n"
    "100,5.20000,0.0002,7.10000,0.0002,8.30000,0.0003,90,,104.500,0.005,90,\n"
    "150,5.20852,0.0002,7.09702,0.0002,8.30598,0.0003,90,,104.552,0.005,90,\n"
    "200,5.21719,0.0002,7.09419,0.0002,8.31177,0.0003,90,,104.611,0.005,90,\n"
    "250,5.22571,0.0002,7.09138,0.0002,8.31791,0.0003,90,,104.669,0.005,90,\n"
    "300,5.23440,0.0002,7.08861,0.0002,8.32372,0.0003,90,,104.725,0.005,90,\n"
    "350,5.24312,0.0002,7.08560,0.0002,8.32991,0.0003,90,,104.783,0.005,90,\n";

// The V(P) table of doc/strain.md: a 3rd-order Birch–Murnaghan, V0 = 210, K0 = 80, K' = 5.5.
const std::string kPressure =
    "P,P_su,a,a_su,b,b_su,c,c_su,alpha,beta,gamma\n"
    "0,0.02,5.00020,0.0002,5.99980,0.0002,6.99980,0.0002,90,90,90\n"
    "1,0.02,4.98180,0.0002,5.97621,0.0002,6.96875,0.0002,90,90,90\n"
    "2,0.02,4.96506,0.0002,5.95367,0.0002,6.93965,0.0002,90,90,90\n"
    "3,0.02,4.94885,0.0002,5.93298,0.0002,6.91203,0.0002,90,90,90\n"
    "4,0.02,4.93403,0.0002,5.91298,0.0002,6.88647,0.0002,90,90,90\n"
    "5,0.02,4.91991,0.0002,5.89414,0.0002,6.86160,0.0002,90,90,90\n"
    "6,0.02,4.90620,0.0002,5.87653,0.0002,6.83876,0.0002,90,90,90\n"
    "7,0.02,4.89362,0.0002,5.85926,0.0002,6.81633,0.0002,90,90,90\n"
    "8,0.02,4.88092,0.0002,5.84346,0.0002,6.79540,0.0002,90,90,90\n";

using Table = std::vector<std::vector<std::string>>;

// A CSV without quoted fields, split into rows of fields; a blank line ends a table.
std::vector<Table> tables_of(const std::string& text) {
  // Starts with one empty table, so tables.back() is valid from the first line on and an empty
  // text gives one table without rows.
  std::vector<Table> tables(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The carriage return goes before the blank-line test; otherwise the blank line of a CRLF file
    // would count as a row and the two tables would run together.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) {
      // Each blank line opens a new table, so a blank line at the end of the text would add an
      // empty one; the callers' check on the number of tables notices that too.
      tables.emplace_back();
      continue;
    }
    std::vector<std::string> fields;
    std::istringstream row(line);
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    // getline yields no field after a final comma: "a,b," gives a and b only. The empty last field
    // is added here, so that the row keeps as many fields as its header.
    if (line.back() == ',') fields.emplace_back();
    tables.back().push_back(fields);
  }
  return tables;
}

// The field of `column` in each data row.
std::vector<std::string> column(const Table& table, const std::string& name) {
  // The table must have a header row; table[0] is read without a check.
  std::size_t at = 0;
  while (at < table[0].size() && table[0][at] != name) ++at;
  // EXPECT rather than ASSERT, because ASSERT macros need a function that returns void. With an
  // unknown name the loop below still runs and gives "?" for each row no longer than the header.
  EXPECT_LT(at, table[0].size()) << name;
  std::vector<std::string> values;
  // Starts at 1 to skip the header. A row too short for the column gives "?", which can't be
  // mistaken for a field that is there but empty.
  for (std::size_t r = 1; r < table.size(); ++r)
    values.push_back(at < table[r].size() ? table[r][at] : "?");
  return values;
}

strain::CellTable cells_of(const std::string& text) {
  // The result is dereferenced without a check, so pass only text that is known to parse.
  return *strain::read_cell_table(text, "t").table;
}

TEST(Curves, StrainTablesAreTheLibrarysFiguresInFullDigits) {
  // The first pass gives neither --weights nor --reference, so it also pins the defaults:
  // propagated weights and the first row as reference.
  for (const bool weighted : {true, false}) {
    Sandbox sandbox;
    sandbox.write("cells.csv", kMonoclinic);
    // Unweighted, against the second row.
    const std::size_t reference = weighted ? 0 : 1;
    std::vector<std::string> arguments{"strain", "cells.csv", "--x", "T"};
    // --reference counts data rows from 1 while strain_series takes an index from 0, so option
    // value 2 goes with reference = 1 above.
    if (!weighted) arguments.insert(arguments.end(), {"--weights", "none", "--reference", "2"});
    const RunResult run = sandbox.run_with(arguments);
    ASSERT_EQ(run.status, 0) << run.screen;
    const std::vector<Table> tables = tables_of(run.output);
    // ASSERT, since tables[1] is indexed further down: the first table holds the strains of each
    // row, the second the fits.
    ASSERT_EQ(tables.size(), 2u);

    const strain::CellTable cells = cells_of(kMonoclinic);
    const std::vector<double> x = *strain::column_values(cells, "T", "t").values;
    const strain::StrainSeries s =
        *strain::strain_series(cells.cells, reference, strain::StrainKind::lagrangian).series;
    const auto w = weighted ? strain::Weighting::propagated : strain::Weighting::none;
    const strain::PrincipalFit fit =
        *strain::fit_principal_strains(s, x, strain::XKind::temperature, strain::Polynomial::linear,
                                       w)
             .value;
    const strain::CurveFit volume =
        *strain::fit_volume(s, x, strain::XKind::temperature, strain::Polynomial::linear, w).value;
    using series::full_digits;
    // The expected values are kept as text made by full_digits, and compared with the printed
    // fields without tolerance: a difference in the last digit of a double fails the test.
    std::vector<std::string> e13, eps3, eps3_su, uvw3, lines;
    for (std::size_t k = 0; k < s.rows.size(); ++k) {
      // Index 4 is the 13 component, as in the Voigt order 11, 22, 33, 23, 13, 12.
      e13.push_back(full_digits(s.rows[k].strain[4]));
      eps3.push_back(full_digits(s.rows[k].principal[2]));
      // The diagonal element [2][2] of row k's covariance with itself is the variance of its third
      // principal strain; the root makes it an s.u.
      eps3_su.push_back(full_digits(std::sqrt(s.principal_covariance(k, k)[2][2])));
      const auto& d = s.rows[k].direction[2].uvw;
      std::ostringstream uvw;
      uvw << '[' << d[0] << ' ' << d[1] << ' ' << d[2] << ']';
      uvw3.push_back(uvw.str());
      lines.push_back(std::to_string(k + 2));
    }
    EXPECT_EQ(column(tables[0], "line"), lines);
    EXPECT_EQ(column(tables[0], "e13"), e13);
    EXPECT_EQ(column(tables[0], "eps3"), eps3);
    EXPECT_EQ(column(tables[0], "eps3_su"), eps3_su);
    EXPECT_EQ(column(tables[0], "axis3_uvw"), uvw3);
    // The reference row is compared with itself, so its strain must print as a plain "0", without
    // rounding noise or a minus sign.
    EXPECT_EQ(column(tables[0], "eps2")[reference], "0");

    const Table& fits = tables[1];
    // The order of these rows matters below: index 3 is the volume and index 0 axis 1.
    EXPECT_EQ(column(fits, "quantity"), (std::vector<std::string>{"eps1", "eps2", "eps3", "V"}));
    EXPECT_EQ(column(fits, "weighted")[0], weighted ? "1" : "0");
    std::vector<std::string> rate, rate_su, c1;
    // The curves are listed in the order of the quantity column, eps1 to eps3 and then V, because
    // the vectors are compared element by element.
    for (const strain::CurveFit* curve : {&fit.axis[0], &fit.axis[1], &fit.axis[2], &volume}) {
      rate.push_back(full_digits(*curve->at_mean.value));
      rate_su.push_back(full_digits(curve->at_mean.su));
      c1.push_back(full_digits(curve->fit.parameter[1]));
    }
    EXPECT_EQ(column(fits, "rate"), rate);
    EXPECT_EQ(column(fits, "rate_su"), rate_su);
    EXPECT_EQ(column(fits, "c1"), c1);
    EXPECT_EQ(column(fits, "rate_unit")[3], "MK-1");
    // The worked example's expansivity of axis 1, −8.043(49) MK⁻¹.
    if (weighted) {
      // The checks above compare the program with the library and would pass if both changed
      // together; this one ties them to a fixed number. substr cuts and does not round, so
      // anything from -8.0430 up to -8.0439... matches.
      EXPECT_EQ(rate[0].substr(0, 6), "-8.043");
    }
  }
}

TEST(Curves, WithoutSusTheStrainTableLeavesItsSusEmpty) {
  Sandbox sandbox;
  sandbox.write("cells.txt",
                "# x  sx  a b c alpha beta gamma\n"
                "100 0 5.0 6.0 7.0 90 100 90\n"
                "200 0 5.01 6.0 7.02 90 100.1 90\n"
                "300 0 5.02 5.99 7.05 90 100.2 90\n");
  // The name x does not tell a temperature from a pressure, so --x-kind is needed; without it the
  // command stops with a usage error.
  const RunResult run =
      sandbox.run_with({"strain", "cells.txt", "--x", "x", "--x-kind", "temperature"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const std::vector<Table> tables = tables_of(run.output);
  // A missing s.u. is an empty field, not "0", which would claim an exact value.
  EXPECT_EQ(column(tables[0], "eps1_su"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(column(tables[0], "V_su"), (std::vector<std::string>{"", "", ""}));
  // No --weights is given: without s.u.s in the table, all four fits fall back to unweighted ones
  // instead of failing.
  EXPECT_EQ(column(tables[1], "weighted"), (std::vector<std::string>{"0", "0", "0", "0"}));
}

TEST(Curves, APressureSeriesGetsTheEmpiricalFitAndCompressibilities) {
  Sandbox sandbox;
  sandbox.write("p.csv", kPressure);
  const RunResult run = sandbox.run_with({"strain", "p.csv", "--x", "P", "--json", "p.json"});
  ASSERT_EQ(run.status, 0) << run.screen;
  EXPECT_EQ(run.output, "");  // --json alone: nothing on standard output
  const nlohmann::json j = nlohmann::json::parse(*sandbox.read("p.json"));
  EXPECT_EQ(j["strain_kind"], "lagrangian");
  EXPECT_EQ(j["x"]["kind"], "pressure");
  // Only the first 17 characters are compared; the wording after the comma is left open.
  EXPECT_EQ(j["frame"].get<std::string>().substr(0, 17), "x parallel to a, ");
  EXPECT_EQ(j["rows"].size(), 9u);
  std::vector<std::string> models;
  for (const auto& fit : j["fits"]) models.push_back(fit["model"]);
  EXPECT_EQ(models, (std::vector<std::string>{"linear", "linear", "linear", "empirical",
                                              "empirical", "empirical", "linear"}));
  // Index 3 is the first empirical fit, after the three linear ones; it is checked against axis[0]
  // below.
  const auto& empirical = j["fits"][3];
  EXPECT_EQ(empirical["rate_unit"], "TPa-1");
  // At P = P_c = 0, the reference row, the compressibility has no value.
  EXPECT_TRUE(empirical["rate_at_row"][0].is_null());
  EXPECT_TRUE(empirical["eps0_from_reference_row"].get<bool>());

  const strain::CellTable cells = cells_of(kPressure);
  const std::vector<double> p = *strain::column_values(cells, "P", "t").values;
  const strain::StrainSeries s =
      *strain::strain_series(cells.cells, 0, strain::StrainKind::lagrangian).series;
  // The 0.0 is P_c. The command line gives no --pc, so the comparison also pins the value the
  // program takes for this table.
  const strain::PrincipalFit fit =
      *strain::fit_empirical_pressure(s, p, 0.0, strain::Weighting::propagated).value;
  // Compared as doubles without tolerance, so the JSON must carry enough digits to give the same
  // double back.
  EXPECT_EQ(empirical["rate_at_mean"].get<double>(), *fit.axis[0].at_mean.value);
  EXPECT_EQ(empirical["nu"].get<double>(), fit.axis[0].fit.parameter[1]);
}

TEST(Curves, EosTableIsTheLibrarysFitsWithTheFTest) {
  Sandbox sandbox;
  sandbox.write("p.csv", kPressure);
  const RunResult run = sandbox.run_with({"eos", "p.csv", "--x", "P", "--table", "eos.csv"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const Table table = tables_of(*sandbox.read("eos.csv"))[0];
  // 1 + 4 × 4 = 17 rows. The rows are indexed directly below, up to table[6], so a shorter table
  // has to stop the test here.
  ASSERT_EQ(table.size(), 17u);  // a header, four models for V, a, b and c

  const strain::CellTable cells = cells_of(kPressure);
  const std::vector<double> p = *strain::column_values(cells, "P", "t").values;
  const std::vector<double> p_su = *strain::column_values(cells, "P_su", "t").values;
  const strain::StrainSeries s =
      *strain::strain_series(cells.cells, 0, strain::StrainKind::lagrangian).series;
  const std::vector<eos::EosRow> rows = eos::volume_rows(s, p, p_su);
  eos::EosOptions options;
  // The options are still untouched, so this relies on the 3rd-order Birch–Murnaghan being the
  // default model. Only the model is changed for the second fit, which keeps the two comparable
  // for the F-test.
  const eos::EosFit third = *eos::fit_equation_of_state(rows, options).fit;
  options.model = eos::EosModel::birch_murnaghan_2;
  const eos::EosFit second = *eos::fit_equation_of_state(rows, options).fit;
  const eos::FTest f = *eos::third_against_second_order(second, third);
  using series::full_digits;
  // Model m of quantity q, both from 0, stands in row 1 + 4q + m. For V, bm2 is row 1 and bm3 row
  // 2; for a, bm3 is row 1 + 4 + 1 = 6.
  const std::vector<std::string> bm2 = table[1], bm3 = table[2];
  // Fields are taken by position from here on, so moving or inserting a column in the eos table
  // breaks these checks even if its header is right.
  EXPECT_EQ(bm3[0] + "," + bm3[1], "V,bm3");
  EXPECT_EQ(bm3[3], full_digits(third.v0.value));
  EXPECT_EQ(bm3[6], full_digits(*third.k0.su));
  EXPECT_EQ(bm3[11], full_digits(third.correlation[1][2]));
  EXPECT_EQ(bm3[15], full_digits(f.f));
  EXPECT_EQ(bm3[18], full_digits(f.p_value));
  // K' held at 4: its s.u. and correlations are empty, and the F-test is on the 3rd order's row.
  EXPECT_EQ(bm2[7], "4");
  // The four fields joined are empty only if each one of them is.
  EXPECT_EQ(bm2[8] + bm2[10] + bm2[11] + bm2[15], "");
  EXPECT_EQ(bm2[5], full_digits(second.k0.value));
  EXPECT_EQ(table[6][0] + "," + table[6][1], "a,bm3");
  // The worked example's K0 of the 3rd order, 80.06(11) GPa.
  EXPECT_EQ(bm3[5].substr(0, 5), "80.05");
}

TEST(Curves, EosModelsAndHeldV0) {
  Sandbox sandbox;
  sandbox.write("p.csv", kPressure);
  const RunResult run = sandbox.run_with(
      {"eos", "p.csv", "--x", "P", "--model", "vinet,bm3", "--v0", "210", "--weights", "none"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const Table table = tables_of(run.output)[0];
  // The models come in the order of the --model list, vinet first, and the list is repeated for V,
  // a, b and c: 2 × 4 = 8 rows.
  EXPECT_EQ(column(table, "model"), (std::vector<std::string>{"vinet", "bm3", "vinet", "bm3",
                                                              "vinet", "bm3", "vinet", "bm3"}));
  EXPECT_EQ(column(table, "V0")[0], "210");
  // A held parameter is not refined, so it has no s.u. and the field stays empty.
  EXPECT_EQ(column(table, "V0_su")[0], "");
  EXPECT_NE(column(table, "V0_su")[2], "");  // an axis' cube is not held
  // The table does have s.u. columns; --weights none must override them.
  EXPECT_EQ(column(table, "weighted")[1], "0");
  EXPECT_EQ(column(table, "F"), std::vector<std::string>(8, ""));  // no 2nd order to test
}

TEST(Curves, UsageErrorsStopWithStatusTwo) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"strain", "cells.csv"}, "strain needs --x COLUMN"},
      {{"eos", "--x", "P"}, "eos needs a TABLE"},
      {{"strain", "cells.csv", "--x", "T", "--plot", "s.svg"},
       "strain draws no plots yet: --plot is not one of its options"},
      {{"eos", "cells.csv", "--x", "T", "--reference", "2"},
       "unknown option '--reference' of latfit eos"},
      {{"strain", "cells.csv", "--x", "T", "--strain", "green"},
       "invalid value 'green' for --strain (lagrangian, eulerian or infinitesimal)"},
      {{"eos", "cells.csv", "--x", "T", "--model", "bm3,bm4"},
       "invalid value 'bm3,bm4' for --model (bm2, bm3, vinet or murnaghan, separated by commas)"},
      {{"strain", "cells.csv", "--x", "T", "--reference", "7"},
       "strain: --reference 7: cells.csv has 6 rows"},
      {{"strain", "cells.csv", "--x", "beta"},
       "strain: cannot tell a temperature from a pressure by the column's name 'beta': give "
       "--x-kind"},
      {{"strain", "cells.csv", "--x", "T", "--table", "./sub/../cells.csv"},
       "strain: the output './sub/../cells.csv' is the input table 'cells.csv'"},
      {{"strain", "cells.csv", "--x", "T", "--table", "linked.csv"},
       "strain: the output 'linked.csv' is the input table 'cells.csv'"},
      {{"eos", "cells.csv", "--x", "T", "--json", "hard.csv"},
       "eos: the output 'hard.csv' is the input table 'cells.csv'"},
      {{"strain", "cells.csv", "--x", "T", "--json", "-", "--table", "-"},
       "strain: --table - and --json - cannot both be standard output"},
      {{"eos", "cells.csv", "--x", "T", "--json", "out", "--table", "./out"},
       "eos: the outputs './out' and 'out' are one file"},
  };
  // Each case gets a fresh sandbox, so no file left by one command can change the outcome of the
  // next.
  for (const auto& c : cases) {
    Sandbox sandbox;
    sandbox.write("cells.csv", kMonoclinic);
    sandbox.write("sub/keep", "");
    ASSERT_EQ(::symlink("cells.csv", (sandbox.dir() / "linked.csv").c_str()), 0);
    // A hard link is a second name for the same file, with no link to follow: comparing resolved
    // paths would miss it, so the program has to compare the files' identity.
    ASSERT_EQ(::link((sandbox.dir() / "cells.csv").c_str(), (sandbox.dir() / "hard.csv").c_str()),
              0);
    const RunResult run = sandbox.run_with(c.arguments);
    // Status 2 is not limited to errors visible in the arguments alone: the --reference 7 case
    // needs the table's row count.
    EXPECT_EQ(run.status, 2) << c.error;
    // The whole of the screen text is compared, so a further warning or message would fail the
    // case.
    EXPECT_EQ(run.screen, "latfit: " + c.error + "\nTry 'latfit --help'.\n");
    // Opening an output that is the input would truncate it, so the refusal must come before any
    // file is opened for writing.
    EXPECT_EQ(*sandbox.read("cells.csv"), kMonoclinic);
    EXPECT_EQ(run.output, "");
  }
}

TEST(Curves, BadInputAndFitsThatCannotBeMadeStopWithStatusOne) {
  const struct {
    const char* name;
    std::string table;
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {"a column missing",
       "T,a,b,c,alpha,beta\n1,5,6,7,90,90\n",
       {"strain", "--x", "T"},
       "latfit strain: t.csv: line 1: the header has no column gamma"},
      {"no x column",
       "T,a,b,c,alpha,beta,gamma\n1,5,6,7,90,90,90\n",
       {"strain", "--x", "P"},
       "latfit strain: t.csv: there is no column P"},
      {"fewer rows than parameters",
       "T,a,b,c,alpha,beta,gamma\n1,5,6,7,90,90,90\n",
       {"strain", "--x", "T"},
       "latfit strain: t.csv: principal strain 1: "},
      {"a cell that closes no lattice",
       "T,a,b,c,alpha,beta,gamma\n1,5,6,7,90,90,90\n\n2,5,6,7,150,150,150\n3,5,6,7,90,90,90\n",
       {"strain", "--x", "T"},
       "latfit strain: t.csv: row 2 (line 4): the cell's angles close no cell"},
      {"a pressure below P_c",
       kPressure,
       {"strain", "--x", "P", "--pc", "2.5"},
       "latfit strain: t.csv: row 1 (line 2): the pressure 0.000000 GPa is below the critical "
       "pressure "
       "2.500000 GPa of the empirical fit"},
      {"eos with too few rows",
       "P,a,b,c,alpha,beta,gamma\n1,5,6,7,90,90,90\n2,4.9,5.9,6.9,90,90,90\n",
       {"eos", "--x", "P"},
       "latfit eos: t.csv: V: Birch-Murnaghan 3rd order: 2 rows for 3 parameters"},
      {"a table that is not there",
       "",
       {"eos", "missing.csv", "--x", "P"},
       "latfit eos: missing.csv: cannot open: No such file or directory"},
  };
  for (const auto& c : cases) {
    Sandbox sandbox;
    std::vector<std::string> arguments = c.arguments;
    // An empty table means that no file is written; that case names its own missing file in the
    // arguments.
    if (!c.table.empty()) {
      sandbox.write("t.csv", c.table);
      // The table goes right after the subcommand: strain --x T becomes strain t.csv --x T.
      arguments.insert(arguments.begin() + 1, "t.csv");
    }
    // Every case asks for an output file, so that the last check can show that a failed command
    // leaves none behind.
    arguments.insert(arguments.end(), {"--table", "out.csv"});
    const RunResult run = sandbox.run_with(arguments);
    EXPECT_EQ(run.status, 1) << c.name;
    // Only the start is compared, so the reason after "principal strain 1: " is left open. Unlike
    // usage errors, these messages begin with the subcommand's name.
    EXPECT_TRUE(run.screen.starts_with(c.error)) << c.name << ": " << run.screen;
    EXPECT_FALSE(sandbox.exists("out.csv")) << c.name;
  }
}

TEST(Curves, ALatfitSeriesTableGoesThroughStrain) {
  Sandbox sandbox;
  std::ifstream in(std::filesystem::path(LATFIT_EXAMPLES_DIR) / "MONOCLINIC.KVI", std::ios::binary);
  std::ostringstream kvi;
  kvi << in.rdbuf();
  sandbox.write("data/MONOCLINIC.KVI", kvi.str());
  // The manifest names the problem by its path without the .KVI extension, and has CRLF line ends.
  sandbox.write("series.csv",
                "problem,T\r\ndata/MONOCLINIC,100\r\ndata/MONOCLINIC,200\r\n"
                "data/MONOCLINIC,300\r\n");
  // This run must come first and succeed: the cells.csv it writes is the input of the strain
  // command.
  ASSERT_EQ(sandbox.run_with({"--manifest", "series.csv", "--table", "cells.csv"}).status, 0);
  const RunResult run = sandbox.run_with({"strain", "cells.csv", "--x", "T", "--table", "s.csv"});
  ASSERT_EQ(run.status, 0) << run.screen;
  const Table rows = tables_of(*sandbox.read("s.csv"))[0];
  const Table cells = tables_of(*sandbox.read("cells.csv"))[0];
  // One cell three times: no strain, and the table's volume.
  EXPECT_EQ(column(rows, "eps3"), (std::vector<std::string>{"0", "0", "0"}));
  const double v = std::stod(column(cells, "V")[0]);
  // The tolerance is relative: a volume of 500 may differ by 5e-7.
  EXPECT_NEAR(std::stod(column(rows, "V")[0]), v, 1e-9 * v);
  // With --table s.csv the fits go to a second file, named by putting .fit before the extension,
  // where standard output has both tables with a blank line between them.
  EXPECT_TRUE(sandbox.exists("s.fit.csv"));
}

}  // namespace
}  // namespace latfit::e2e
