// The 2-theta zero cycles and their report lines, and the two failures of the refinement.
#include <gtest/gtest.h>

#include <cmath>  // for fabs, sin
#include <cstdio>
#include <stdexcept>
#include <string>

#include "format/format.hpp"
#include "refine/refinement.hpp"
#include "synthetic.hpp"

namespace latfit {
namespace {

using namespace refine_test;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// One correlation as the report prints it, seven columns with three decimals. A small negative
// such as -0.0003 leaves snprintf as " -0.000", and the sign is taken off to match the zero of the
// report.
std::string f73(float x) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%7.3f", static_cast<double>(x));
  std::string s = buf;
  if (s == " -0.000") s = "  0.000";
  return s;
}

class RefinementReport : public ::testing::Test {};

const char kChanged[] = " 2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF";
const char kCorrected[] = " 2-THETA corrected by  ";

TEST_F(RefinementReport, ZeroAlreadyRightEndsAfterTheFirstCycle) {
  Problem run(6, 3, 0.05f);
  run.refine(Synthetic{.g = kSystems[5].g, .zero = 0.05}.make());
  EXPECT_EQ(run.control.NCYC, 0);
  EXPECT_NEAR(run.control.ZERO2T, 0.05f, 0.002f);
  const auto& rc = run.result.RCORR;
  EXPECT_EQ(run.full.text, std::string(kChanged) + "  0.000 TO  0.050 DEGREES\r\n" +
                               " THE CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC "
                               "TENSOR ARE" +
                               f73(rc[0]) + f73(rc[1]) + f73(rc[2]) + f73(rc[3]) + f73(rc[4]) +
                               f73(rc[5]) + "\r\n");
  EXPECT_EQ(run.brief.text,
            std::string(kCorrected) + "  0.000, New value    =   0.050 STOPNI \r\n");
  // The expected text above is built from RCORR itself and would match an RCORR of zeros as well;
  // this rules that out.
  EXPECT_NE(rc[0], 0.0f);
  EXPECT_EQ(rc[3], 0.0f);
}

TEST_F(RefinementReport, ZeroFarOffUsesUpItsCycles) {
  // A shift of one degree is not met in one linear step; two cycles leave it still above
  // the limit, and nothing more is said.
  const Reflections refl = Synthetic{.g = kSystems[5].g, .zero = 1.0}.make();
  Problem run(6, 2, 0.0f);
  run.refine(refl);
  EXPECT_EQ(run.control.NCYC, 0);
  EXPECT_EQ(count(run.full.text, kChanged), 2);
  EXPECT_EQ(count(run.brief.text, kCorrected), 2);
  // A cycle writes two lines to the full report, the change and the correlations, so four line
  // ends mean two cycles and no closing message.
  EXPECT_EQ(count(run.full.text, "\r\n"), 4);
  // rfind picks the line of the last cycle. After "by" come two blanks and the seven-column shift,
  // nine characters together, and stof skips the blanks in front.
  const float second = std::stof(run.brief.text.substr(run.brief.text.rfind("by") + 2, 9));
  EXPECT_GT(std::fabs(second), 0.002f);
  EXPECT_NEAR(run.control.ZERO2T, 1.0f, 0.01f);

  // The observations of the hand-over are those of the final zero.
  const float t = refl.ttobs(1) - run.control.ZERO2T;
  // 0.008726647 is pi/360, from degrees of 2-theta to radians of theta. The sine is narrowed to
  // float before it is squared, since the comparison below is exact.
  const float half = static_cast<float>(std::sin(static_cast<double>(t * 0.008726647f)));
  EXPECT_EQ(run.result.qobs(1), refl.qfac(1) * (half * half));

  // Given more cycles it converges, and stops at the first shift within 0.002 degrees.
  Problem more(6, 9, 0.0f);
  more.refine(refl);
  const int cycles = count(more.brief.text, kCorrected);
  EXPECT_GT(cycles, 2);
  EXPECT_LT(cycles, 9);
  EXPECT_EQ(more.control.NCYC, 0);
  EXPECT_NEAR(more.control.ZERO2T, 1.0f, 0.002f);
  EXPECT_NEAR(more.tencom.par(1), kSystems[5].g[0], 1e-4 * kSystems[5].g[0]);
}

TEST_F(RefinementReport, TooFewObservations) {
  // The last case has six reflections for seven unknowns: the six tensor elements of the triclinic
  // system and the 2-theta zero.
  struct {
    std::int32_t isym, icorr, nref;
    const char* want;
  } cases[] = {
      {9, 0, 0, " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  0 REFLECTIONS READ.\r\n"},
      {6, 0, 1, " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  1 REFLECTIONS READ.\r\n"},
      {1, 2, 6, " NOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM -  6 REFLECTIONS READ.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    Problem run(c.isym, c.icorr);
    // A mark in the top left corner, which LOCATE counts from 1 and cell() from 0; a blank there
    // at the end is then the work of the clearing.
    run.console.LOCATE(1, 1, 7, "X", 1);
    const Reflections refl = Synthetic{.g = kSystems[0].g, .limit = c.nref}.make();
    EXPECT_THROW(run.refine(refl), RunAborted);
    EXPECT_EQ(run.full.text, c.want);
    EXPECT_EQ(run.screen.text, c.want);
    EXPECT_EQ(run.brief.text, "");
    EXPECT_EQ(run.console.cell(0, 0).character, ' ');  // the screen was cleared
  }
}

// Without l nothing in the observations depends on g33, g13 and g23, so their rows and columns of
// the normal matrix are zero and it has no inverse.
TEST_F(RefinementReport, TriclinicWithoutLIsSingular) {
  Problem run(1, 0);
  EXPECT_THROW(run.refine(Synthetic{.g = kSystems[0].g, .flat_l = true}.make()), RunAborted);
  const char want[] = " LS-MATRIX IS SINGULAR. CHECK YOUR 2-THETA CARDS.\r\n";
  EXPECT_EQ(run.full.text, want);
  EXPECT_EQ(run.screen.text, want);
}

}  // namespace
}  // namespace latfit
