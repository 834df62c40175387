// The table of observed and calculated angles and the fit lines, on both reports.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "../support/cards.hpp"
#include "../support/hand_refinement.hpp"
#include "listing/sections.hpp"
#include "reports.hpp"

namespace latfit {
namespace {

using fixtures::crlf_lines;
using fixtures::HandRefinement;
using fixtures::kCubic5;
using fixtures::kCuQFactor;

// The table of a refinement filled by hand, written on the given channels.
template <class Reports>
void list(const HandRefinement& t, Reports& reports) {
  lattice::Solution s;
  s.refinement = t.refinement;
  s.table = lattice::observation_table(t.problem, t.refinement, s.notes);
  listing::NoteWriter notes(s.notes, reports.screen);
  listing::write_observation_table(s, reports.channels, notes);
}

// The listing runs in the constructor body, when the Reports base is already built, so a test gets
// finished texts from one const object and only has to compare them.
struct Listed : fixtures::Reports {
  explicit Listed(const HandRefinement& t) { list(t, *this); }
};

// The correction comes in exactly as printed, leading blanks included, because full_row uses the
// length of this text to find the rows.
std::string full_intro(const std::string& zero) {
  return crlf_lines({"",
                     " MEASURED AND COMPUTED 2-THETA ANGLES AND Q-VALUES. Q IS "
                     "(2*SIN(THETA)/LAMBDA)**2.",
                     " 2THETA-TRUE = 2THETA-OBS - CORR,CORR = " + zero,
                     " FOR ICORR = -1, 2THETA-CALC AND Q-CALC ARE NOT THE -TRUE- VALUES BUT "
                     "DERIVED FROM Q-TRUE + CORRECTION TERM",
                     ""});
}
// The empty second line counts as part of the headings, so the first row starts right where this
// string ends.
const std::string kFullHeadings =
    crlf_lines({"    H    K    L   2THETA-OBS  2THETA-TRUE  2THETA-CALC DELTA-2THETA "
                "E.S.D.2THETA DELTA/E.S.D.        D-OBS       D-CALC",
                ""});
std::string brief_intro(const std::string& zero) {
  return crlf_lines({" 2-THETA(TRUE) = 2-THETA(OBS) - CORR, CORR = " + zero, ""});
}
// The blanks at the line ends are compared too, and they enter the offset in brief_row; trimming
// them would shift each row it cuts out.
const std::string kBriefHeadings =
    crlf_lines({"   H   K   L      2THETA       D-OBS      2THETA       D-CAL      DELTA  ",
                "                    OBS                    CALC                  2-THETA ", ""});

// The row of each report after the headings.
std::string full_row(const Listed& r, const std::string& zero, std::size_t n = 0) {
  const std::string& text = r.full.text;
  // Rows are found by position: introduction plus headings gives the start of row 0, and each pass
  // of the loop moves behind the next CR LF, so n = 1 is the second reflection. The zero passed in
  // must therefore be the one the report was made with.
  std::size_t at = full_intro(zero).size() + kFullHeadings.size();
  for (std::size_t i = 0; i < n; ++i) at = text.find("\r\n", at) + 2;
  // The length includes the line end, which is why the expected rows end in \r\n.
  return text.substr(at, text.find("\r\n", at) + 2 - at);
}
std::string brief_row(const Listed& r, const std::string& zero, std::size_t n = 0) {
  const std::string& text = r.brief.text;
  std::size_t at = brief_intro(zero).size() + kBriefHeadings.size();
  for (std::size_t i = 0; i < n; ++i) at = text.find("\r\n", at) + 2;
  return text.substr(at, text.find("\r\n", at) + 2 - at);
}

// Traced by hand: 2theta-true is 30.990 - 0.020 = 30.970, and Q-calc is 3 * 0.04 = 0.12, which
// gives d = 1/sqrt(0.12) = 2.887 and 2theta-calc = 30.953. The difference 0.01741 over the e.s.d.
// 0.100 prints as 0.174. One reflection less one parameter leaves 0 degrees of freedom, and the
// error of fit is still a number. The empty screen shows that nothing was noted.
TEST(TableLines, WorkedRowOnBothReports) {
  HandRefinement t(kCubic5, 0, 0.020f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  const Listed r(t);
  EXPECT_EQ(
      r.full.text,
      full_intro("  0.020") + kFullHeadings +
          crlf_lines({"    1    1    1       30.990       30.970       30.953        0.017"
                      "        0.100        0.174      2.885      2.887",
                      " ERROR OF FIT               0.0001", " NUMBER OF DEGREES OF FREEDOM    0"}));
  EXPECT_EQ(
      r.brief.text,
      brief_intro("  0.020") + kBriefHeadings +
          crlf_lines({"   1   1   1      30.990       2.885      30.953       2.887       0.017",
                      "", " error of fit             0.0001", " nr. degrees of freedom   0",
                      " average 2theta dif.      0.01741", " average 1(d*d) dif.      0.00013"}));
  EXPECT_EQ(r.screen.text, "");
}

// The two averages are formed differently. The one of 2theta keeps signs: (0.090 + 0.020 + 0.014 -
// 0.058) / 4 is about 0.0165. The one of 1/d**2 takes magnitudes: (0.00094 + 0.00029 + 0.00015 +
// 0.00070) / 4 = 0.00052, where signed terms would give 0.00017. The error of fit is the root of
// the weighted sum of squares, about 2.96e-6, over the 4 - 2 degrees of freedom, so 0.0012.
TEST(TableLines, SeveralReflectionsAndTheirStatistics) {
  HandRefinement t({0.0833333f, 0.0833333f, 0.0277778f, 0.0416667f, 0.0f, 0.0f, 0.0f}, 0, 0.010f,
                   2);
  t.add(1, 1, 0, 45.406f, 0.05f, kCuQFactor, 0.2509406507015228f, 2.0f);
  // This reflection has its own Q factor, so the angle must be computed per reflection:
  // sin(theta)**2 = 0.27778 / 2.77778 = 0.1 gives 2theta = 36.870. The negative H also checks the
  // sign of the cross term, 2 * (-1) * 2 * 0.0416667.
  t.add(-1, 2, 1, 36.900f, 0.05f, 2.777777671813965f, 0.27807021141052246f, 2.0f);
  t.add(0, 0, 3, 45.330f, 0.05f, kCuQFactor, 0.2501453459262848f, 2.0f);
  t.add(2, 0, 1, 55.100f, 0.05f, kCuQFactor, 0.36041325330734253f, 2.0f);
  const Listed r(t);
  EXPECT_EQ(
      r.full.text,
      full_intro("  0.010") + kFullHeadings +
          crlf_lines({"    1    1    0       45.406       45.396       45.306        0.090        "
                      "0.050        1.798      1.996      2.000",
                      "   -1    2    1       36.900       36.890       36.870        0.020        "
                      "0.050        0.403      1.896      1.897",
                      "    0    0    3       45.330       45.320       45.306        0.014        "
                      "0.050        0.278      1.999      2.000",
                      "    2    0    1       55.100       55.090       55.148       -0.058        "
                      "0.050       -1.157      1.666      1.664",
                      " ERROR OF FIT               0.0012", " NUMBER OF DEGREES OF FREEDOM    2"}));
  EXPECT_EQ(
      r.brief.text,
      brief_intro("  0.010") + kBriefHeadings +
          crlf_lines({"   1   1   0      45.406       1.996      45.306       2.000       0.090",
                      "  -1   2   1      36.900       1.896      36.870       1.897       0.020",
                      "   0   0   3      45.330       1.999      45.306       2.000       0.014",
                      "   2   0   1      55.100       1.666      55.148       1.664      -0.058",
                      "", " error of fit             0.0012", " nr. degrees of freedom   2",
                      " average 2theta dif.      0.01652", " average 1(d*d) dif.      0.00052"}));
}

TEST(TableLines, ExactFitPrintsZeroErrorAndZeroAverages) {
  HandRefinement t({0.0625f, 0.0625f, 0.0625f, 0.0f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 1);
  const float indices[4][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  for (const auto& hkl : indices) {
    const float q = 0.0625f * (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]);
    // The observed angle is derived backwards from Q in double and rounded to float once, which
    // keeps its difference from the calculated angle far below the printed three decimals.
    const double theta = std::asin(std::sqrt(static_cast<double>(q / kCuQFactor)));
    const auto two_theta = static_cast<float>(2.0 * theta * 180.0 / std::numbers::pi);
    t.add(hkl[0], hkl[1], hkl[2], two_theta, 0.05f, kCuQFactor, q, 5.0f);
  }
  const Listed r(t);
  for (std::size_t n = 0; n < 4; ++n) {
    const std::string row = brief_row(r, "  0.000", n);
    // The last 14 characters are the 12 wide difference field and the line end. A tiny negative
    // difference printed as -0.000 would fail here.
    EXPECT_EQ(row.substr(row.size() - 14), "       0.000\r\n") << n;
  }
  EXPECT_TRUE(r.full.text.ends_with(
      crlf_lines({" ERROR OF FIT               0.0000", " NUMBER OF DEGREES OF FREEDOM    3"})));
  EXPECT_TRUE(r.brief.text.ends_with(
      crlf_lines({" average 2theta dif.      0.00000", " average 1(d*d) dif.      0.00000"})));
}

// The correction parameter enters Q-calc only for ICORR < 0; the note on ICORR = -1 is part
// of the introduction whatever ICORR is.
TEST(TableLines, QCorrectionTermOnlyForNegativeIcorr) {
  // The seventh coefficient is the same 0.002 in each case, so only ICORR decides whether it
  // counts. With -1 it lifts Q-calc from 0.1200 to about 0.1209, moving d-calc from 2.887 to 2.876
  // and 2theta-calc from 30.953 to 31.070. With 0 and 2 the row is that of the worked example, as
  // if the coefficient were zero.
  const struct {
    std::int32_t ICORR;
    const char* full_row;
    const char* brief_row;
  } cases[] = {
      {-1,
       "    1    1    1       30.990       30.970       31.070       -0.100        0.100       "
       "-1.004      2.885      2.876\r\n",
       "   1   1   1      30.990       2.885      31.070       2.876      -0.100\r\n"},
      {0,
       "    1    1    1       30.990       30.970       30.953        0.017        0.100        "
       "0.174      2.885      2.887\r\n",
       "   1   1   1      30.990       2.885      30.953       2.887       0.017\r\n"},
      {2,
       "    1    1    1       30.990       30.970       30.953        0.017        0.100        "
       "0.174      2.885      2.887\r\n",
       "   1   1   1      30.990       2.885      30.953       2.887       0.017\r\n"},
  };
  for (const auto& c : cases) {
    HandRefinement t({0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f, 0.002f}, c.ICORR, 0.020f, 1);
    t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
    const Listed r(t);
    // This check also backs the next two, since the row helpers rely on the length of the
    // introduction.
    EXPECT_TRUE(r.full.text.starts_with(full_intro("  0.020"))) << c.ICORR;
    EXPECT_EQ(full_row(r, "  0.020"), c.full_row) << c.ICORR;
    EXPECT_EQ(brief_row(r, "  0.020"), c.brief_row) << c.ICORR;
  }
}

// For 10 0 0 the sine would be sqrt(4.0 / QFAC) = 1.5406, so the arcsine is held at pi/2 and the
// angle at 180. The difference is then 150 - 180 = -30, or -300 e.s.d. D-calc comes from Q-calc
// and not from the held angle, so it stays right at 1/sqrt(4) = 0.500.
TEST(TableLines, ReflectionBeyondTheWavelengthsReachShows180) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  t.add(10, 0, 0, 150.0f, 0.100f, kCuQFactor, 1.628f, 1.0f);  // Q-calc 4.0 > QFAC
  const Listed r(t);
  EXPECT_EQ(full_row(r, "  0.000", 1),
            "   10    0    0      150.000      150.000      180.000      -30.000        0.100     "
            "-300.000      0.784      0.500\r\n");
  EXPECT_EQ(brief_row(r, "  0.000", 1),
            "  10   0   0     150.000       0.784     180.000       0.500     -30.000\r\n");
  // The held angle takes part in the averages: (0.037 - 30) / 2 = -14.98 with its sign, and
  // (0.00013 + 2.372) / 2 = 1.186 from magnitudes.
  EXPECT_TRUE(r.brief.text.ends_with(
      crlf_lines({" average 2theta dif.    -14.98129", " average 1(d*d) dif.      1.18607"})));
  EXPECT_EQ(r.screen.text,
            " ASIN ERROR: ARGUMENT 1.540600E+00 IS BEYOND +-1, RESULT SET TO PI/2 (SIN "
            "THETA-CALC FOR 2THETA-CALC, REFLECTION 2)\r\n");
}

// Only fields that depend on the calculated angle or spacing turn to question marks; d-obs is
// still 1/sqrt(0.05) = 4.472. The error of fit is |0.05 - (-0.02)| = 0.0700, the plain root of the
// sum, as there are no degrees of freedom to divide by.
TEST(TableLines, NegativeQcalcPrintsUndefinedFields) {
  HandRefinement t({0.04f, 0.04f, 0.04f, -0.05f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 1);
  t.add(1, 1, 0, 20.0f, 0.100f, kCuQFactor, 0.05f, 1.0f);  // Q-calc 0.08 - 0.1 < 0
  const Listed r(t);
  EXPECT_EQ(full_row(r, "  0.000"),
            "    1    1    0       20.000       20.000  ???????????  ???????????        0.100  "
            "???????????      4.472???????????\r\n");
  EXPECT_EQ(brief_row(r, "  0.000"),
            "   1   1   0      20.000       4.472  ??????????  ??????????  ??????????\r\n");
  // The weighted sum takes Q-calc itself, which is defined; the averages are not.
  EXPECT_TRUE(r.full.text.ends_with(
      crlf_lines({" ERROR OF FIT               0.0700", " NUMBER OF DEGREES OF FREEDOM    0"})));
  EXPECT_TRUE(r.brief.text.ends_with(
      crlf_lines({" average 2theta dif.   ??????????", " average 1(d*d) dif.   ??????????"})));
  // Square root of Q-calc/QFAC, arcsine of the undefined sine, square root of Q-calc.
  EXPECT_EQ(r.screen.text,
            crlf_lines({" SQRT ERROR: ARGUMENT -1.186724E-02 IS NEGATIVE, RESULT SET TO UNDEFINED "
                        "(Q-CALC/QFAC FOR SIN THETA-CALC, REFLECTION 1)",
                        " ASIN ERROR: ARGUMENT NaN IS UNDEFINED, RESULT SET TO UNDEFINED (SIN "
                        "THETA-CALC FOR 2THETA-CALC, REFLECTION 1)",
                        " SQRT ERROR: ARGUMENT -2.000000E-02 IS NEGATIVE, RESULT SET TO UNDEFINED "
                        "(Q-CALC FOR D-CALC, REFLECTION 1)"}));
}

// A zero Q is a valid argument of the square root, so no note is written; the spacing 1/0 is
// infinite and fills its field with plus signs. In the full report the two spacing fields touch
// and look like one.
TEST(TableLines, ZeroQPrintsInfiniteSpacings) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  t.add(0, 0, 0, 0.0f, 0.100f, kCuQFactor, 0.0f, 1.0f);
  const Listed r(t);
  EXPECT_EQ(full_row(r, "  0.000"),
            "    0    0    0        0.000        0.000        0.000        0.000        0.100     "
            "   0.000++++++++++++++++++++++\r\n");
  EXPECT_EQ(brief_row(r, "  0.000"),
            "   0   0   0       0.000  ++++++++++       0.000  ++++++++++       0.000\r\n");
  EXPECT_TRUE(r.brief.text.ends_with(
      crlf_lines({" average 2theta dif.      0.00000", " average 1(d*d) dif.      0.00000"})));
  EXPECT_EQ(r.screen.text, "");
}

// 1.0e10 exceeds the largest 32-bit integer, 2147483647. H and K each fill their field with
// asterisks, five wide in the full report and four in the brief one, while L still prints in its
// own column.
TEST(TableLines, IndexBeyondTheIntegerRangePrintsAsterisks) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  t.add(1.0e10f, -1.0e10f, 1.0f, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  const Listed r(t);
  EXPECT_EQ(full_row(r, "  0.000").substr(0, 15), "**********    1");
  EXPECT_EQ(brief_row(r, "  0.000").substr(0, 12), "********   1");
}

TEST(TableLines, HeadingsOnceAndRowsAlternateBetweenReports) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  t.add(2, 0, 0, 35.9f, 0.100f, kCuQFactor, 0.16f, 1.0f);
  // Separate texts cannot show how writes to different channels interleave, so the log keeps one
  // sequence of channel letters: F full, B brief, S screen.
  fixtures::TaggedReports reports;
  list(t, reports);
  // Introductions FB, headings FBB, two rows FB FB, statistics FBB.
  EXPECT_EQ(reports.log, "FBFBBFBFBFBB");
}

// A row's notes go to the screen before the row, the statistics' before the fit lines.
TEST(TableLines, NotesBeforeTheirRows) {
  HandRefinement t(kCubic5, 0, 0.0f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kCuQFactor, 0.120132f, 1.0f);
  t.add(10, 0, 0, 150.0f, 0.100f, kCuQFactor, 1.628f, 1.0f);  // beyond reach: one note
  // The weight is changed after add has stored it. The second term becomes -1.0e6 * 2.372**2,
  // about -5.6e6, which outweighs the first, so the sum under the root is negative.
  t.refinement.weight[1] = -1.0e6f;                           // s**2 < 0: one note
  fixtures::TaggedReports reports;
  list(t, reports);
  // The first S stands between the two rows and so belongs to reflection 2; the second follows the
  // last row and comes ahead of the closing FBB.
  EXPECT_EQ(reports.log, "FBFBBFBSFBSFBB");
  EXPECT_TRUE(reports.screen.text.ends_with("RESULT SET TO UNDEFINED (S**2 FOR ERROR OF FIT)\r\n"))
      << reports.screen.text;
}

}  // namespace
}  // namespace latfit
