// The lines of the 2-theta zero's cycles.
#include <gtest/gtest.h>

#include "../support/cards.hpp"
#include "listing/note_lines.hpp"
#include "listing/sections.hpp"
#include "reports.hpp"

namespace latfit {
namespace {

using fixtures::crlf_lines;

TEST(ZeroCycleLines, OneStatementOnEachReportPerCycle) {
  lattice::Refinement r;
  r.cycles = {{0.581f, 0.581f, {0.1f, -0.2f, 0.35f, 0.0f, -0.0004f, 0.9996f}, 0},
              {-0.0174f, 0.5636f, {-0.9991f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}, 1}};
  const numeric::Notes notes = {
      {numeric::CheckedFunction::square_root, -1.0f, "correlation with the correction", 0}};
  fixtures::TaggedReports reports;
  listing::NoteWriter writer(notes, reports.screen);
  listing::write_zero_cycles(r, reports.channels, writer);

  EXPECT_EQ(reports.full.text,
            crlf_lines({" 2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF  0.581 TO  0.581 DEGREES",
                        " THE CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC TENSOR ARE  "
                        "0.100 -0.200  0.350  0.000  0.000  1.000",
                        " 2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF -0.017 TO  0.564 DEGREES",
                        " THE CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC TENSOR ARE "
                        "-0.999  0.000  0.000  0.000  0.000  0.000"}));
  EXPECT_EQ(reports.brief.text,
            crlf_lines({" 2-THETA corrected by    0.581, New value    =   0.581 STOPNI ",
                        " 2-THETA corrected by   -0.017, New value    =   0.564 STOPNI "}));
  // A cycle's notes go to the screen before its lines.
  EXPECT_EQ(reports.screen.text, listing::note_line(notes[0]));
  EXPECT_EQ(reports.log, "FBSFB");
}

TEST(ZeroCycleLines, NoCyclesNoLines) {
  fixtures::Reports reports;
  const numeric::Notes notes;
  listing::NoteWriter writer(notes, reports.screen);
  listing::write_zero_cycles(lattice::Refinement{}, reports.channels, writer);
  EXPECT_EQ(reports.full.text + reports.brief.text + reports.screen.text, "");
}

}  // namespace
}  // namespace latfit
