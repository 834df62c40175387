// Everything after the data file's lines: the cell headings, NORMAL END and the stop
// messages.
#include <gtest/gtest.h>

#include <string>

#include "../support/cards.hpp"
#include "../support/cells.hpp"
#include "../support/synthetic.hpp"
#include "cell_text.hpp"
#include "lattice/solve.hpp"
#include "listing/listing.hpp"
#include "reports.hpp"

namespace latfit {
namespace {

using fixtures::crlf_lines;
using fixtures::kSystems;
using fixtures::settings;
using fixtures::singular_reciprocal_tensor;
using fixtures::Synthetic;

// Put after a blank in most places, but used without one above DIRECT ELEMENTS.
const std::string kDashes(132, '-');

// The stop message on the full report, and returned for the screen; nothing else is written
// when the run stops before the observation table.
TEST(SolutionLines, StopMessagesBeforeTheTable) {
  const struct {
    const char* name;
    lattice::Problem problem;
    const char* want;
  } cases[] = {
      {"invalid ISYM", Synthetic{.g = kSystems[8].g}.make(settings(0, 3)),
       " INVALID SYMMETRY INDICATOR, JOB TERMINATED.\r\n"},
      {"no reflections", Synthetic{.g = kSystems[0].g, .limit = 0}.make(settings(9, 0)),
       " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  0 REFLECTIONS READ.\r\n"},
      {"one for two", Synthetic{.g = kSystems[0].g, .limit = 1}.make(settings(6, 0)),
       " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  1 REFLECTIONS READ.\r\n"},
      {"six for seven", Synthetic{.g = kSystems[0].g, .limit = 6}.make(settings(1, 2)),
       " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  6 REFLECTIONS READ.\r\n"},
      {"every l = 0", Synthetic{.g = kSystems[0].g, .flat_l = true}.make(settings(1, 3)),
       " LS-MATRIX IS SINGULAR. CHECK YOUR 2-THETA CARDS.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fixtures::Reports reports;
    const std::string message =
        listing::write_solution(c.problem, lattice::solve(c.problem), reports.channels);
    EXPECT_EQ(message, c.want);
    EXPECT_EQ(reports.full.text, c.want);
    EXPECT_EQ(reports.brief.text, "");
    EXPECT_EQ(reports.screen.text, "");  // the caller puts the message there
  }
}

// The reciprocal section, then the message on the full report only: no direct section, no
// NORMAL END; the reciprocal cell's notes come after its heading.
TEST(SolutionLines, SingularReciprocalTensorEndsAfterTheReciprocalSection) {
  const lattice::Problem problem = singular_reciprocal_tensor();
  fixtures::TaggedReports reports;
  const std::string message =
      listing::write_solution(problem, lattice::solve(problem), reports.channels);
  EXPECT_EQ(message, "");

  const std::string& full = reports.full.text;
  const std::string heading = crlf_lines({" " + kDashes, "RECIPROCAL ELEMENTS."});
  const auto at = full.find(heading);
  ASSERT_NE(at, std::string::npos) << full;
  EXPECT_TRUE(full.substr(at + heading.size())
                  .starts_with(" METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, "
                               "22, 33, 12, 13, 23 IN A**-2\r\n"));
  EXPECT_NE(full.find(" VECTORS IN A**-1"), std::string::npos);
  EXPECT_TRUE(full.ends_with(
      "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00       "
      "  0.0000 0.0000 0.0000 0.0000 0.0000 1.0000\r\n"
      " RECIPROCAL METRIC TENSOR IS A SINGULAR MATRIX. CHECK YOUR DATA.\r\n"))
      << full;
  EXPECT_EQ(full.find("DIRECT ELEMENTS."), std::string::npos);
  EXPECT_EQ(full.find("NORMAL END"), std::string::npos);
  EXPECT_EQ(reports.brief.text.find("Vectors"), std::string::npos);
  EXPECT_EQ(
      reports.screen.text,
      crlf_lines({" SQRT ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (e.s.d. of "
                  "cell edge 1)",
                  " SQRT ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (e.s.d. of "
                  "cell edge 2)",
                  " SQRT ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (e.s.d. of "
                  "cell edge 3)",
                  " ACOS ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (cell angle 12)",
                  " ACOS ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (cell angle 13)",
                  " ACOS ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (cell angle "
                  "23)"}));
  // Table: introductions, headings, one row, fit lines; the heading, the notes, the two
  // blocks of seven statements, the message.
  EXPECT_EQ(reports.log,
            "FBFBBFBFBB"
            "F"
            "SSSSSS"
            "FFFFFFFFFFFFFF"
            "F");
}

// Both cell sections after their headings, the direct cell on the short report as well,
// and NORMAL END.
TEST(SolutionLines, CubicReciprocalAndDirectSections) {
  const fixtures::Metric m = fixtures::cubic_reciprocal();
  lattice::Solution s;
  s.reciprocal_cell = lattice::cell_parameters(m.tensor, m.covariance, s.notes);
  s.direct_tensor = *lattice::direct_tensor(m.tensor, m.covariance);
  s.direct_cell =
      lattice::cell_parameters(s.direct_tensor.tensor, s.direct_tensor.covariance, s.notes);
  lattice::Problem problem;
  problem.settings = settings(9, 0);
  fixtures::Reports reports;
  EXPECT_EQ(listing::write_solution(problem, s, reports.channels), "");

  const std::string& full = reports.full.text;
  const auto at = full.find(" " + kDashes);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(
      full.substr(at),
      crlf_lines({" " + kDashes, "RECIPROCAL ELEMENTS."}) +
          crlf_lines(fixtures::cubic_reciprocal_section()) +
          crlf_lines({kDashes, "DIRECT ELEMENTS.",
                      " METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, "
                      "33, 12, 13, 23 IN A** 2",
                      "  0.250000E+02  0.250000E+02  0.250000E+02  0.000000E+00  "
                      "0.000000E+00  0.000000E+00",
                      "  0.625000E-01  0.625000E-01  0.625000E-01  0.000000E+00  "
                      "0.000000E+00  0.000000E+00VARIANCE-COVARIANCE AND CORRELATION MATRICES"}) +
          crlf_lines(fixtures::cubic_covariance_rows("0.390625E-02")) +
          crlf_lines({" VECTORS IN A** 1  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, "
                      "AND THEIR E.S.D-S",
                      "      5.000000      5.000000      5.000000      0.000000      "
                      "0.000000      0.000000     90.000000     90.000000     90.000000",
                      "      0.006250      0.006250      0.006250      0.000000      "
                      "0.000000      0.000000      0.000000      0.000000      0.000000",
                      "VARIANCE-COVARIANCE AND CORRELATION MATRICES"}) +
          crlf_lines(fixtures::cubic_covariance_rows("0.390625E-04")) +
          crlf_lines({" " + kDashes, " NORMAL END"}));
  EXPECT_TRUE(reports.brief.text.ends_with(
      crlf_lines({"", "Vectors  -- A, B, C, ALPHA, BETA, GAMMA  and  their  e.s.d\"s  ",
                  "     5.00000     5.00000     5.00000    90.00000    90.00000    90.00000",
                  "     0.00625     0.00625     0.00625     0.00000     0.00000     0.00000"})))
      << reports.brief.text;
  EXPECT_EQ(reports.screen.text, "");
}

// The zero's cycles come first, and every note reaches the screen by the end.
TEST(SolutionLines, ASolvedProblemFromTheCyclesToNormalEnd) {
  const lattice::Problem problem = Synthetic{.g = kSystems[5].g, .zero = 1.0}.make(settings(6, 2));
  const lattice::Solution s = lattice::solve(problem);
  fixtures::Reports reports;
  EXPECT_EQ(listing::write_solution(problem, s, reports.channels), "");
  EXPECT_TRUE(reports.full.text.starts_with(" 2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF"));
  EXPECT_TRUE(reports.brief.text.starts_with(" 2-THETA corrected by  "));
  EXPECT_TRUE(reports.full.text.ends_with(crlf_lines({" " + kDashes, " NORMAL END"})));
  EXPECT_EQ(reports.screen.text, "");
  EXPECT_TRUE(s.notes.empty());
}

}  // namespace
}  // namespace latfit
