/*
 * Checks that read_cell_table turns three kinds of text into one form of table: the program's own
 * series table, CSV with named columns, and bare whitespace rows. A read gives either a table or
 * an error text. column_values then takes a column from the table by name, with one value for each
 * cell kept. The line stored beside each cell lets a message point into the file even after rows
 * were skipped.
 */
#include "strain/cell_table.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace latfit::strain {
namespace {

// latfit's own series table: a failed row is skipped with a note, a fixed angle's empty s.u.
// is exact, and b tied to a (hexagonal) is fully correlated with it.
TEST(CellTable, ReadsTheSeriesTable) {
  const std::string text =
      "row,problem,T,status,reason,system,n,a,a_su,b,b_su,c,c_su,alpha,alpha_su,beta,beta_su,"
      "gamma,gamma_su,V,V_su,zero,zero_su,qcorr,qcorr_su,fit\r\n"
      "1,P001.KVI,100,0,,hexagonal,25,3.25,2e-05,3.25,2e-05,5.21,4e-05,90,,90,,120,,47.69,"
      "0.0006,0,,,,0.0227\r\n"
      "2,P002.KVI,110,3,no convergence,hexagonal,25,,,,,,,,,,,,,,,,,,,\r\n"
      "3,P003.KVI,120,0,,hexagonal,25,3.2516,1.9e-05,3.2516,1.9e-05,5.2121,3.9e-05,90,,90,,120,,"
      "47.72,0.0005,0,,,,0.0192\r\n";
  const CellTableResult r = read_cell_table(text, "series.csv");
  ASSERT_TRUE(r.table) << r.error;
  const CellTable& t = *r.table;
  EXPECT_EQ(t.form, TableForm::series_table);
  ASSERT_EQ(t.cells.size(), 2u);
  EXPECT_EQ(t.line, (std::vector<std::size_t>{2, 4}));
  ASSERT_EQ(t.notes.size(), 1u);
  EXPECT_EQ(t.notes[0], "series.csv: line 3: skipped, its status is 3");
  const Matrix6& c = *t.cells[1].covariance;
  EXPECT_DOUBLE_EQ(c[0][0], 1.9e-05 * 1.9e-05);
  // b has a's value and s.u., so a correlation of 1 makes their covariance equal to a's variance.
  EXPECT_DOUBLE_EQ(c[0][1], 1.9e-05 * 1.9e-05);
  EXPECT_EQ(c[0][2], 0.0);
  EXPECT_EQ(c[3][3], 0.0);
  // The T of the skipped row, 110, is left out too, which keeps the values in step with the cells.
  const ColumnValues x = column_values(t, "T", "series.csv");
  EXPECT_EQ(*x.values, (std::vector<double>{100, 120}));
}

TEST(CellTable, ReadsCovarianceColumnsAndWhitespaceRows) {
  const CellTableResult csv = read_cell_table(
      "\xEF\xBB\xBFP,a,b,c,alpha,beta,gamma,a_su,c_su,cov_a_c,cov_beta_gamma\n"
      "0.5,5,6,7,90,101,90,0.001,0.002,3e-7,0\n",
      "t.csv");
  ASSERT_TRUE(csv.table) << csv.error;
  EXPECT_EQ(csv.table->form, TableForm::csv);
  const Matrix6& c = *csv.table->cells[0].covariance;
  EXPECT_DOUBLE_EQ(c[0][2], 3e-7);
  EXPECT_DOUBLE_EQ(c[2][0], 3e-7);
  // The square of c_su, 0.002.
  EXPECT_DOUBLE_EQ(c[2][2], 4e-6);
  EXPECT_EQ(c[1][1], 0.0);  // no b_su column: b exact
  // Cell, s.u. and covariance columns are used up by the cell; what is left can serve as x.
  EXPECT_EQ(csv.table->column_names, std::vector<std::string>{"P"});

  const CellTableResult plain =
      read_cell_table("a,b,c,alpha,beta,gamma,T\n5,6,7,90,90,90,10\n", "plain.csv");
  ASSERT_TRUE(plain.table);
  // With no s.u. or covariance column there is no matrix at all, which differs from a matrix of
  // zeros, where the values are exact.
  EXPECT_FALSE(plain.table->cells[0].covariance);

  const CellTableResult ws = read_cell_table(
      "# T  sT  a b c al be ga\n"
      "100 0.1  5.0 6.0 7.0 90 95.5 90   # first\n"
      "\n"
      "\t150\t0.1\t5.01 6.0 7.02 90 95.6 90\r\n",
      "rows.dat");
  ASSERT_TRUE(ws.table) << ws.error;
  EXPECT_EQ(ws.table->form, TableForm::whitespace);
  ASSERT_EQ(ws.table->cells.size(), 2u);
  // Comment and blank lines give no cell but still count as lines.
  EXPECT_EQ(ws.table->line, (std::vector<std::size_t>{2, 4}));
  EXPECT_DOUBLE_EQ(ws.table->cells[1].cell.c, 7.02);
  // The heading is a comment here, so the first field goes by the name x, not T.
  EXPECT_EQ(*column_values(*ws.table, "x", "rows.dat").values, (std::vector<double>{100, 150}));
}

TEST(CellTable, NamesTheLineAndColumnOfBadInput) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"T,a,b,alpha,gamma\n1,2,3,4,5\n",
       "t.csv: line 1: the header has no column c, beta (a cell needs a b c alpha beta gamma)"},
      {"T,a,b,c,alpha,beta,gamma\n1,5,6,seven,90,90,90\n",
       "t.csv: line 2, column c: 'seven' is not a number"},
      {"T,a,b,c,alpha,beta,gamma,a_su\n1,5,6,7,90,90,90,-1\n",
       "t.csv: line 2, column a_su: an s.u. is negative"},
      {"T,a,b,c,alpha,beta,gamma\n1,5,6,7,90,90\n",
       "t.csv: line 2: 6 fields where the header has 7"},
      {"T,a,b,c,alpha,beta,gamma\n1,5,6,7,90,90,\"90\n",
       "t.csv: line 2: a quoted field is not closed"},
      {"T,a,b,c,alpha,beta,gamma\n", "t.csv: no rows"},
      {"# nothing\n\n", "t.csv: no rows"},
      {"100 0.1 5 6 7 90 90\n", "t.csv: line 1: 7 fields where 8 are read"},
      {"100 0.1 5 6 7 90 90 x9\n", "t.csv: line 1, column 8 (gamma): 'x9' is not a number"},
      {"status,a,b,c,alpha,beta,gamma,a_su\n2,,,,,,,\n", "t.csv: no rows with status 0"},
  };
  for (const auto& c : cases) {
    const CellTableResult r = read_cell_table(c.text, "t.csv");
    EXPECT_FALSE(r.table) << c.text;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
  }
  // Text in a column outside the cell does not fail the read; it fails only when that column is
  // asked for as numbers.
  const CellTable t =
      *read_cell_table("T,a,b,c,alpha,beta,gamma\nhot,5,6,7,90,90,90\n", "t.csv").table;
  EXPECT_EQ(column_values(t, "T", "t.csv").error, "t.csv: line 2, column T: 'hot' is not a number");
  EXPECT_EQ(column_values(t, "P", "t.csv").error, "t.csv: there is no column P");
}

}  // namespace
}  // namespace latfit::strain
