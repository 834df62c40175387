/*
 * Checks the table that sets measured reflections against the fitted tensor: 2-theta and d,
 * observed and computed, go row by row to the full and the brief report, and sums over the rows go
 * to Fit. A test builds a TableRun from the tensor and the correction, adds its reflections and
 * then calls run(). Q-obs and weight are given by hand, so they need not follow from the angle of
 * the row. Further tests cover values that have no printable number, from undefined square roots
 * to indices beyond the integer range, and the order of writes to the two reports.
 */
#include "results/observation_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "../support/step_channels.hpp"
#include "results/correction_statistics.hpp"
#include "results/printed_index.hpp"

namespace latfit {
namespace {

using support::crlf_lines;

// One call of the table step on structs filled by hand.
struct TableRun : support::StepChannels {
  Control control;
  Reflections reflections;
  Refinement refinement;
  Tencom tencom;
  // Kept between calls: the headings are written while it is 0, and the step leaves it at 1.
  std::int32_t headings_written = 0;
  Fit fit;

  // par holds the six tensor elements and then the correction parameter. zero2t is the CORR taken
  // off the observed angles, and nfree is taken off the number of reflections to give NDF, as in 4
  // - 2 = 2.
  TableRun(std::array<float, 7> par, std::int32_t icorr, float zero2t, std::int32_t nfree) {
    tencom.PAR = par;
    control.ICORR = icorr;
    control.ZERO2T = zero2t;
    control.WAVEL = 1.5406f;
    control.QFAC0 = 1.685312f;
    refinement.NFREE = nfree;
  }
  // Appends at the old NREF, so the first reflection sits at index 0, though the screen reports
  // call it REFLECTION 1.
  void add(float h, float k, float l, float ttobs, float sigtt, float qfac, float qobs, float wgt) {
    const int i = reflections.NREF++;
    reflections.HKL[i] = {h, k, l};
    reflections.TTOBS[i] = ttobs;
    reflections.SIGTT[i] = sigtt;
    reflections.QFAC[i] = qfac;
    refinement.QOBS[i] = qobs;
    refinement.WGT[i] = wgt;
  }
  void run() {
    write_observation_table(control, reflections, refinement, tencom, channels, headings_written,
                            fit);
  }
};

constexpr std::array<float, 7> kCubic5 = {0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f, 0.0f};
constexpr float kQfacCu = 1.685312f;  // 4 / 1.5406**2

// zero is the seven-column field as printed, its blanks included. The length of the result also
// serves to find the first row of the table.
std::string full_intro(const std::string& zero) {
  return crlf_lines({"",
                     " MEASURED AND COMPUTED 2-THETA ANGLES AND Q-VALUES. Q IS "
                     "(2*SIN(THETA)/LAMBDA)**2.",
                     " 2THETA-TRUE = 2THETA-OBS - CORR,CORR = " + zero,
                     " FOR ICORR = -1, 2THETA-CALC AND Q-CALC ARE NOT THE -TRUE- VALUES BUT "
                     "DERIVED FROM Q-TRUE + CORRECTION TERM",
                     ""});
}
const std::string kFullHeadings =
    crlf_lines({"    H    K    L   2THETA-OBS  2THETA-TRUE  2THETA-CALC DELTA-2THETA "
                "E.S.D.2THETA DELTA/E.S.D.        D-OBS       D-CALC",
                ""});
std::string brief_intro(const std::string& zero) {
  return crlf_lines({" 2-THETA(TRUE) = 2-THETA(OBS) - CORR, CORR = " + zero, ""});
}
const std::string kBriefHeadings =
    crlf_lines({"   H   K   L      2THETA       D-OBS      2THETA       D-CAL      DELTA  ",
                "                    OBS                    CALC                  2-THETA ", ""});

TEST(ObservationTable, WorkedRowOnBothReports) {
  // Q-calc is 0.04 * 3 = 0.12 and sin(theta)**2 is 0.12 / 1.685312 = 0.0712, so 2THETA-CALC is
  // 30.953. It is taken from 30.990 - 0.020 = 30.970, and the difference 0.0174 over the e.s.d.
  // 0.100 gives 0.174. D is 1/sqrt(Q), 2.885 for the observed 0.120132.
  TableRun t(kCubic5, 0, 0.020f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kQfacCu, 0.120132f, 1.0f);
  t.run();

  EXPECT_EQ(
      t.full.text,
      full_intro("  0.020") + kFullHeadings +
          crlf_lines({"    1    1    1       30.990       30.970       30.953        0.017"
                      "        0.100        0.174      2.885      2.887",
                      " ERROR OF FIT               0.0001", " NUMBER OF DEGREES OF FREEDOM    0"}));
  EXPECT_EQ(
      t.brief.text,
      brief_intro("  0.020") + kBriefHeadings +
          crlf_lines({"   1   1   1      30.990       2.885      30.953       2.887       0.017",
                      "", " error of fit             0.0001", " nr. degrees of freedom   0",
                      " average 2theta dif.      0.01741", " average 1(d*d) dif.      0.00013"}));
  EXPECT_EQ(t.screen.text, "");
  EXPECT_EQ(t.headings_written, 1);

  // NDF 0 leaves the weighted sum undivided.
  EXPECT_EQ(t.fit.NDF, 0);
  // The one residual, with weight 1: its square is SUMWR and its size is ERRFIT, printed as
  // 0.0001.
  const float r = 0.120132f - 0.12f;
  EXPECT_FLOAT_EQ(t.fit.SUMWR, r * r);
  EXPECT_FLOAT_EQ(t.fit.ERRFIT, std::fabs(r));

  // The reciprocal tensor for the cell step; its inverse's columns untouched.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(t.fit.gmat(i, j), i == j ? 0.04f : 0.0f);
  }
  // Nine elements hold the tensor, so 9 to 17 are the three columns after it.
  for (int n = 9; n < 18; ++n) EXPECT_EQ(t.fit.GMAT[n], 0.0f);
}

// A hexagonal cell (g12 = g11/2) exercises the cross terms with a negative index; the second
// reflection has its own wavelength (1.2 A), which must convert its Q back to its own angle.
TEST(ObservationTable, SeveralReflectionsAndTheirStatistics) {
  TableRun t({0.0833333f, 0.0833333f, 0.0277778f, 0.0416667f, 0.0f, 0.0f, 0.0f}, 0, 0.010f, 2);
  t.add(1, 1, 0, 45.406f, 0.05f, kQfacCu, 0.2509406507015228f, 2.0f);
  // Q-calc is 0.0833333 * (1 + 4) + 2 * 0.0416667 * (-2) + 0.0277778 = 0.27778. Over its own QFAC
  // of 2.77778 that is sin(theta)**2 = 0.1, hence 36.870 degrees; the QFAC of the other rows would
  // give about 47.9.
  t.add(-1, 2, 1, 36.900f, 0.05f, 2.777777671813965f, 0.27807021141052246f, 2.0f);
  t.add(0, 0, 3, 45.330f, 0.05f, kQfacCu, 0.2501453459262848f, 2.0f);
  t.add(2, 0, 1, 55.100f, 0.05f, kQfacCu, 0.36041325330734253f, 2.0f);
  t.run();

  EXPECT_EQ(
      t.full.text,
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
      t.brief.text,
      brief_intro("  0.010") + kBriefHeadings +
          crlf_lines({"   1   1   0      45.406       1.996      45.306       2.000       0.090",
                      "  -1   2   1      36.900       1.896      36.870       1.897       0.020",
                      "   0   0   3      45.330       1.999      45.306       2.000       0.014",
                      "   2   0   1      55.100       1.666      55.148       1.664      -0.058",
                      "", " error of fit             0.0012", " nr. degrees of freedom   2",
                      " average 2theta dif.      0.01652", " average 1(d*d) dif.      0.00052"}));
  EXPECT_EQ(t.fit.NDF, 2);
  EXPECT_FLOAT_EQ(t.fit.SUMWR, 1.4784025e-06f);  // weighted residual sum / NDF
  // The averages of the brief report divide by the 4 reflections and not by NDF: 0.06609 / 4 =
  // 0.01652.
  EXPECT_FLOAT_EQ(t.fit.SUMDTT, 0.06609344f);    // signed: the -0.058 cancels in part
  // Differences of Q are summed by size, unlike those of 2-theta: 0.00094 + 0.00029 + 0.00015 +
  // 0.00070 = 0.00208.
  EXPECT_FLOAT_EQ(t.fit.SUMDQ, 0.0020761788f);
}

TEST(ObservationTable, ExactFitGivesZeroErrorAndZeroAverages) {
  // g = 1/16 makes every Q exact in binary; the observed angles are the true ones.
  TableRun t({0.0625f, 0.0625f, 0.0625f, 0.0f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 1);
  const float indices[4][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 0, 0}};
  for (const auto& hkl : indices) {
    const float q = 0.0625f * (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]);
    // q / QFAC is the square of sin(theta). The angle passes through the arcsine and is rounded to
    // float, which is why SUMDTT is allowed 1e-4 below, while the sums over Q must be exactly
    // zero.
    const double theta = std::asin(std::sqrt(static_cast<double>(q / kQfacCu)));
    const auto two_theta = static_cast<float>(2.0 * theta * 180.0 / std::numbers::pi);
    t.add(hkl[0], hkl[1], hkl[2], two_theta, 0.05f, kQfacCu, q, 5.0f);
  }
  t.run();

  EXPECT_EQ(t.fit.SUMWR, 0.0f);
  EXPECT_EQ(t.fit.ERRFIT, 0.0f);
  EXPECT_EQ(t.fit.SUMDQ, 0.0f);
  EXPECT_NEAR(t.fit.SUMDTT, 0.0f, 1e-4f);
  const std::string rows =
      t.brief.text.substr(brief_intro("  0.000").size() + kBriefHeadings.size(), 4 * 74);
  // A brief row has three index fields of 4 columns, five number fields of 12 and the CR LF, 74
  // characters in all; the difference of 2-theta begins at offset 60.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(rows.substr(n * 74 + 60, 14), "       0.000\r\n") << n;
  EXPECT_TRUE(t.full.text.ends_with(
      crlf_lines({" ERROR OF FIT               0.0000", " NUMBER OF DEGREES OF FREEDOM    3"})));
  EXPECT_TRUE(t.brief.text.ends_with(
      crlf_lines({" average 2theta dif.      0.00000", " average 1(d*d) dif.      0.00000"})));
}

// The correction parameter enters Q-calc only for ICORR < 0; a zero correction enters
// through 2theta-true alone.
TEST(ObservationTable, QCorrectionTermOnlyForNegativeIcorr) {
  struct Case {
    std::int32_t icorr;
    const char* full_row;
    const char* brief_row;
  };
  // The tensor and par(7) = 0.002 are the same in the three cases. With ICORR = -1 the correction
  // term lifts Q-calc from 0.12 to about 0.1209, so 2THETA-CALC goes from 30.953 to 31.070 and
  // D-CALC from 2.887 to 2.876. The other two rows are alike, as par(7) is left out of them.
  const Case cases[] = {
      {-1,
       "    1    1    1       30.990       30.970       31.070       -0.100        0.100       "
       "-1.004      2.885      2.876",
       "   1   1   1      30.990       2.885      31.070       2.876      -0.100"},
      {0,
       "    1    1    1       30.990       30.970       30.953        0.017        0.100        "
       "0.174      2.885      2.887",
       "   1   1   1      30.990       2.885      30.953       2.887       0.017"},
      {2,
       "    1    1    1       30.990       30.970       30.953        0.017        0.100        "
       "0.174      2.885      2.887",
       "   1   1   1      30.990       2.885      30.953       2.887       0.017"},
  };
  for (const Case& c : cases) {
    TableRun t({0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f, 0.002f}, c.icorr, 0.020f, 1);
    t.add(1, 1, 1, 30.990f, 0.100f, kQfacCu, 0.120132f, 1.0f);
    t.run();
    EXPECT_NE(t.full.text.find(crlf_lines({c.full_row})), std::string::npos) << c.icorr;
    EXPECT_NE(t.brief.text.find(crlf_lines({c.brief_row})), std::string::npos) << c.icorr;
    // The note on ICORR = -1 is part of the introduction whatever ICORR is.
    EXPECT_TRUE(t.full.text.starts_with(full_intro("  0.020"))) << c.icorr;
  }
}

TEST(ObservationTable, ReflectionBeyondTheWavelengthsReachShows180) {
  // Q-calc of (10 0 0) is 100 * 0.04 = 4.0, so the sine would be sqrt(4.0 / 1.685312) = 1.54.
  // Theta is then taken as 90 degrees: the row shows 180, the difference 150 - 180 = -30, and -30
  // / 0.1 = -300.
  TableRun t(kCubic5, 0, 0.0f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kQfacCu, 0.120132f, 1.0f);
  t.add(10, 0, 0, 150.0f, 0.100f, kQfacCu, 1.628f, 1.0f);  // Q-calc 4.0 > QFAC
  EXPECT_NO_THROW(t.run());

  EXPECT_NE(t.full.text.find(crlf_lines(
                {"   10    0    0      150.000      150.000      180.000      -30.000        "
                 "0.100     -300.000      0.784      0.500"})),
            std::string::npos);
  EXPECT_NE(t.brief.text.find(crlf_lines(
                {"  10   0   0     150.000       0.784     180.000       0.500     -30.000"})),
            std::string::npos);
  // The row beyond reach still enters both averages: (0.037 - 30) / 2 = -14.981 for 2-theta and
  // (0.00013 + 2.372) / 2 = 1.186 for Q.
  EXPECT_TRUE(t.brief.text.ends_with(
      crlf_lines({" average 2theta dif.    -14.98129", " average 1(d*d) dif.      1.18607"})));
  // One report, from the arcsine, naming the reflection.
  EXPECT_EQ(t.screen.text.find("ASIN"), 1u) << t.screen.text;
  EXPECT_NE(t.screen.text.find("2THETA-CALC, REFLECTION 2)"), std::string::npos) << t.screen.text;
  // The first line end is also the end of the text, so the screen has a single line.
  EXPECT_EQ(t.screen.text.find("\r\n"), t.screen.text.size() - 2) << t.screen.text;
}

TEST(ObservationTable, NegativeQcalcPrintsUndefinedFieldsAndTheRunGoesOn) {
  TableRun t({0.04f, 0.04f, 0.04f, -0.05f, 0.0f, 0.0f, 0.0f}, 0, 0.0f, 1);
  t.add(1, 1, 0, 20.0f, 0.100f, kQfacCu, 0.05f, 1.0f);  // Q-calc 0.08 - 0.1 < 0
  EXPECT_NO_THROW(t.run());

  // Fields that depend on the root of the negative Q-calc are filled with question marks:
  // 2THETA-CALC, the two differences and D-CALC. The observed side stays defined, with d = 1 /
  // sqrt(0.05) = 4.472.
  EXPECT_NE(t.full.text.find(crlf_lines({"    1    1    0       20.000       20.000  ???????????  "
                                         "???????????        0.100  ???????????      4.472"
                                         "???????????"})),
            std::string::npos);
  EXPECT_NE(t.brief.text.find(crlf_lines({"   1   1   0      20.000       4.472  ??????????  "
                                          "??????????  ??????????"})),
            std::string::npos);
  // The weighted sum takes Q-calc itself, which is defined; the averages are not.
  EXPECT_TRUE(t.full.text.ends_with(
      crlf_lines({" ERROR OF FIT               0.0700", " NUMBER OF DEGREES OF FREEDOM    0"})));
  EXPECT_TRUE(t.brief.text.ends_with(
      crlf_lines({" average 2theta dif.   ??????????", " average 1(d*d) dif.   ??????????"})));

  // Square root of Q-calc/QFAC, arcsine of the undefined sine, square root of Q-calc.
  const std::string& s = t.screen.text;
  const auto sqrt1 = s.find("SQRT ERROR"), asin = s.find("ASIN ERROR"),
             sqrt2 = s.find("SQRT ERROR", sqrt1 + 1);
  // npos is the largest value of its type, so a missing second square root would pass the
  // comparison with asin below; the ASSERT stops the test before that.
  ASSERT_NE(sqrt2, std::string::npos) << s;
  EXPECT_LT(sqrt1, asin);
  EXPECT_LT(asin, sqrt2);
  EXPECT_NE(s.find("Q-CALC/QFAC FOR SIN THETA-CALC, REFLECTION 1"), std::string::npos) << s;
  EXPECT_NE(s.find("Q-CALC FOR D-CALC, REFLECTION 1"), std::string::npos) << s;

  // The statistics step after it still runs to its end.
  t.control.SWAVEL = 0.0001f;
  EXPECT_NO_THROW(
      write_correction_statistics(t.control, t.refinement, t.fit, t.channels, t.tencom));
}

TEST(ObservationTable, ZeroQPrintsInfiniteSpacingsWithoutReport) {
  TableRun t(kCubic5, 0, 0.0f, 1);
  // Both spacings are 1/sqrt(0), which is infinite and fills the field with plus signs; the screen
  // stays empty, as no square root or arcsine is out of its domain.
  t.add(0, 0, 0, 0.0f, 0.100f, kQfacCu, 0.0f, 1.0f);
  t.run();
  EXPECT_NE(t.full.text.find(crlf_lines({"    0    0    0        0.000        0.000        0.000"
                                         "        0.000        0.100        0.000"
                                         "++++++++++++++++++++++"})),
            std::string::npos);
  EXPECT_NE(t.brief.text.find(crlf_lines(
                {"   0   0   0       0.000  ++++++++++       0.000  ++++++++++       0.000"})),
            std::string::npos);
  EXPECT_TRUE(t.brief.text.ends_with(
      crlf_lines({" average 2theta dif.      0.00000", " average 1(d*d) dif.      0.00000"})));
  EXPECT_EQ(t.screen.text, "");
}

TEST(ObservationTable, HeadingsOnceAndRowsAlternateBetweenReports) {
  // Records the order in which the two reports receive their statements.
  struct Tagged : records::Channel {
    Tagged(char c, std::string& l) : tag(c), log(l) {}
    // One letter per call whatever the text, so the log counts statements and not lines.
    void put(std::string_view) override { log += tag; }
    char tag;
    std::string& log;
  };
  std::string log;
  Tagged full('F', log), brief('B', log);
  records::StringChannel screen;
  console::Console console;
  Channels channels{full, brief, screen, console};

  TableRun t(kCubic5, 0, 0.0f, 1);
  t.add(1, 1, 1, 30.990f, 0.100f, kQfacCu, 0.120132f, 1.0f);
  t.add(2, 0, 0, 35.9f, 0.100f, kQfacCu, 0.16f, 1.0f);
  std::int32_t headings = 0;
  write_observation_table(t.control, t.reflections, t.refinement, t.tencom, channels, headings,
                          t.fit);
  // Introductions FB, headings FBB, two rows FB FB, statistics FBB.
  EXPECT_EQ(log, "FBFBBFBFBFBB");
  EXPECT_EQ(headings, 1);

  // A count already at 1 writes no headings.
  log.clear();
  write_observation_table(t.control, t.reflections, t.refinement, t.tencom, channels, headings,
                          t.fit);
  EXPECT_EQ(log, "FBFBFBFBB");
  EXPECT_EQ(headings, 1);
}

// Converting a float beyond the range of the integer type is undefined in C++, so both ends are
// tested closely: 2147483520 is the largest float below 2**31 and converts as it is, 2**31 itself
// goes to the maximum, and -2**31 fits exactly. NaN gives 0.
TEST(PrintedIndex, TruncatesTowardZeroAndNeverOverflows) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const struct {
    float x;
    std::int32_t want;
  } cases[] = {
      {1.9f, 1},
      {-1.9f, -1},
      {-0.5f, 0},
      {12.0f, 12},
      {2147483520.0f, 2147483520},
      {-2147483648.0f, kMin},
      {2147483648.0f, kMax},
      {-3.0e9f, kMin},
      {kInf, kMax},
      {-kInf, kMin},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(printed_index(c.x), c.want) << c.x;
}

TEST(ObservationTable, IndexBeyondTheIntegerRangePrintsAsterisks) {
  // The indices h and k are held to the ends of the 32-bit range, whose ten digits do not fit
  // their fields. Five asterisks each make the ten in the full report, and four each the eight in
  // the brief one, while l prints as usual.
  TableRun t(kCubic5, 0, 0.0f, 1);
  t.add(1.0e10f, -1.0e10f, 1.0f, 30.990f, 0.100f, kQfacCu, 0.120132f, 1.0f);
  EXPECT_NO_THROW(t.run());
  const std::size_t row = full_intro("  0.000").size() + kFullHeadings.size();
  EXPECT_EQ(t.full.text.substr(row, 15), "**********    1");
  const std::size_t brief_row = brief_intro("  0.000").size() + kBriefHeadings.size();
  EXPECT_EQ(t.brief.text.substr(brief_row, 12), "********   1");
}

}  // namespace
}  // namespace latfit
