// The cell sections and the correction statistics' lines.
#include <gtest/gtest.h>

#include <string>

#include "../support/cards.hpp"
#include "../support/cells.hpp"
#include "cell_text.hpp"
#include "lattice/cell_parameters.hpp"
#include "lattice/correction_statistics.hpp"
#include "listing/note_lines.hpp"
#include "listing/sections.hpp"
#include "reports.hpp"

namespace latfit {
namespace {

using fixtures::crlf_lines;

// The section of a metric tensor; its notes on `notes`.
void list_cell(const fixtures::Metric& m, listing::CellSection section, fixtures::Reports& reports,
               numeric::Notes* notes = nullptr) {
  // Notes are collected locally first, so a caller with no interest in them can leave the pointer
  // null.
  numeric::Notes made;
  const lattice::CellParameters cell = lattice::cell_parameters(m.tensor, m.covariance, made);
  listing::write_cell_section(cell, section, reports.channels);
  if (notes != nullptr) *notes = made;
}

// The other two channels are checked to be empty, since text sent to the wrong report would not
// show in the full one.
TEST(CellLines, ReciprocalCellGoesToTheFullReportOnly) {
  fixtures::Reports reports;
  list_cell(fixtures::cubic_reciprocal(), listing::CellSection::reciprocal, reports);
  EXPECT_EQ(reports.full.text, crlf_lines(fixtures::cubic_reciprocal_section()));
  EXPECT_EQ(reports.brief.text, "");
  EXPECT_EQ(reports.screen.text, "");
}

// The figures can be followed by hand. The tensor 25, 36, 49 with element 13 = -3.5 gives edges 5,
// 6, 7 and COSB = -3.5 / (5 * 7) = -0.1, so BETA is 95.739174. The variance 0.0001 of element 11
// gives an e.s.d. of 0.01, and that of A is 0.01 / (2 * 5) = 0.001.
TEST(CellLines, DirectCellWritesBothReports) {
  fixtures::Reports reports;
  list_cell(fixtures::monoclinic_direct(), listing::CellSection::direct, reports);
  // The first matrix heading follows the e.s.d. row on the same line, with no line break between
  // them, and the listing must keep it so. Elements with zero variance still show 1.0000 on the
  // diagonal of the correlation matrix. The 0.1095 between A and COSB is 0.2E-07 / sqrt(0.1E-05 *
  // 0.333654E-07).
  EXPECT_EQ(
      reports.full.text,
      crlf_lines(
          {" METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, 23 "
           "IN A** 2",
           "  0.250000E+02  0.360000E+02  0.490000E+02  0.000000E+00 -0.350000E+01  0.000000E+00",
           "  0.100000E-01  0.141421E-01  0.173205E-01  0.000000E+00  0.632456E-02  "
           "0.000000E+00VARIANCE-COVARIANCE AND CORRELATION MATRICES",
           "  0.100000E-03  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      1.0000 0.0000 0.0000 0.0000 0.0000 0.0000",
           "  0.000000E+00  0.200000E-03  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 1.0000 0.0000 0.0000 0.0000 0.0000",
           "  0.000000E+00  0.000000E+00  0.300000E-03  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 0.0000 1.0000 0.0000 0.0000 0.0000",
           "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 0.0000 0.0000 1.0000 0.0000 0.0000",
           "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.400000E-04  0.000000E+00   "
           "      0.0000 0.0000 0.0000 0.0000 1.0000 0.0000",
           "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 0.0000 0.0000 0.0000 0.0000 1.0000",
           " VECTORS IN A** 1  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, AND THEIR E.S.D-S",
           "      5.000000      6.000000      7.000000      0.000000     -0.100000      0.000000   "
           "  90.000000     95.739174     90.000000",
           "      0.001000      0.001179      0.001237      0.000000      0.000183      0.000000   "
           "   0.000000      0.010518      0.000000",
           "VARIANCE-COVARIANCE AND CORRELATION MATRICES",
           "  0.100000E-05  0.000000E+00  0.000000E+00  0.000000E+00  0.200000E-07  0.000000E+00   "
           "      1.0000 0.0000 0.0000 0.0000 0.1095 0.0000",
           "  0.000000E+00  0.138889E-05  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 1.0000 0.0000 0.0000 0.0000 0.0000",
           "  0.000000E+00  0.000000E+00  0.153061E-05  0.000000E+00  0.218659E-07  0.000000E+00   "
           "      0.0000 0.0000 1.0000 0.0000 0.0968 0.0000",
           "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 0.0000 0.0000 1.0000 0.0000 0.0000",
           "  0.200000E-07  0.000000E+00  0.218659E-07  0.000000E+00  0.333654E-07  0.000000E+00   "
           "      0.1095 0.0000 0.0968 0.0000 1.0000 0.0000",
           "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
           "      0.0000 0.0000 0.0000 0.0000 0.0000 1.0000"}));
  // The brief report leaves out the cosines and the matrices and rounds to five decimals:
  // 95.739174 becomes 95.73917, and the e.s.d. 0.001179 becomes 0.00118.
  EXPECT_EQ(
      reports.brief.text,
      crlf_lines({"", "Vectors  -- A, B, C, ALPHA, BETA, GAMMA  and  their  e.s.d\"s  ",
                  "     5.00000     6.00000     7.00000    90.00000    95.73917    90.00000",
                  "     0.00100     0.00118     0.00124     0.00000     0.01052     0.00000"}));
  EXPECT_EQ(reports.screen.text, "");
}

// One bad variance must spoil only the fields that depend on it: the e.s.d.s of element 11 and of
// edge 1 are filled with question marks, and the columns after them keep their places.
TEST(CellLines, NegativeVariancePrintsUndefinedFieldsAndGoesOn) {
  fixtures::Metric m = fixtures::cubic_reciprocal_elements();
  // Only element 11 gets a negative variance. The other two stay at 1E-8, with the e.s.d. 0.0001,
  // to show that their fields still print.
  m.covariance(0, 0) = -1.0e-8f;
  m.covariance(1, 1) = m.covariance(2, 2) = 1.0e-8f;
  fixtures::Reports reports;
  numeric::Notes notes;
  list_cell(m, listing::CellSection::reciprocal, reports, &notes);
  // The matrix shows the negative variance as it is; only its square root is undefined.
  const std::string diagonal[6] = {" -0.100000E-07", "  0.100000E-07", "  0.100000E-07",
                                   "  0.000000E+00", "  0.000000E+00", "  0.000000E+00"};
  // The edge is sqrt(0.04) = 0.2, so a tensor variance is multiplied by (1 / (2 * 0.2))**2 = 6.25:
  // 1E-8 becomes 6.25E-8, whose root is the 0.000250 printed for edges 2 and 3. The sign carries
  // over to edge 1.
  const std::string cell_diagonal[6] = {" -0.625000E-07", "  0.625000E-07", "  0.625000E-07",
                                        "  0.000000E+00", "  0.000000E+00", "  0.000000E+00"};
  std::vector<std::string> want = {
      " METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, 23 IN "
      "A**-2",
      "  0.400000E-01  0.400000E-01  0.400000E-01  0.000000E+00  0.000000E+00  0.000000E+00",
      " ?????????????  0.100000E-03  0.100000E-03  0.000000E+00  0.000000E+00  "
      "0.000000E+00VARIANCE-COVARIANCE AND CORRELATION MATRICES"};
  // Diagonal matrices: the correlations of the undefined row are cleared to the identity.
  const auto diagonal_rows = [&want](const std::string(&d)[6]) {
    // Builds the six rows of a matrix pair, covariances on the left and correlations on the right.
    // Rows are appended to want, so the calls must come in the order of the printed page: tensor
    // matrices, cell heading, cell matrices.
    for (std::size_t i = 0; i < 6; ++i) {
      std::string row;
      for (std::size_t j = 0; j < 6; ++j) row += i == j ? d[i] : "  0.000000E+00";
      row += "        ";
      for (std::size_t j = 0; j < 6; ++j) row += i == j ? " 1.0000" : " 0.0000";
      want.push_back(row);
    }
  };
  diagonal_rows(diagonal);
  want.insert(
      want.end(),
      {" VECTORS IN A**-1  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, AND THEIR E.S.D-S",
       "      0.200000      0.200000      0.200000      0.000000      0.000000      0.000000     "
       "90.000000     90.000000     90.000000",
       "??????????????      0.000250      0.000250      0.000000      0.000000      0.000000      "
       "0.000000      0.000000      0.000000",
       "VARIANCE-COVARIANCE AND CORRELATION MATRICES"});
  diagonal_rows(cell_diagonal);
  EXPECT_EQ(reports.full.text, crlf_lines(want));
  // Two notes and no more: the cosines are zero, so the variance of element 11 has no weight in
  // the angles' variances, and these stay zero instead of negative.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(listing::note_line(notes[0]) + listing::note_line(notes[1]),
            " SQRT ERROR: ARGUMENT -1.000000E-08 IS NEGATIVE, RESULT SET TO UNDEFINED (e.s.d. "
            "of tensor element 11)\r\n"
            " SQRT ERROR: ARGUMENT -6.250000E-08 IS NEGATIVE, RESULT SET TO UNDEFINED (e.s.d. "
            "of cell edge 1)\r\n");
}

// The correction statistics of an inverse that is zero but for the correction's variance.
struct CorrectionCase {
  lattice::Settings settings;
  lattice::Solution solution;

  // The name inverse77 counts from 1: it is element (6, 6), the correction's place after the six
  // tensor elements. The unit-weight variance of 1 lets it stand as the correction's variance
  // itself.
  CorrectionCase(std::int32_t ICORR, float inverse77, float wavelength_sigma = 0.0f) {
    settings.ICORR = ICORR;
    settings.wavelength = 1.5406f;
    settings.wavelength_sigma = wavelength_sigma;
    solution.refinement.correction = 0.00123f;
    solution.refinement.correlations = {0.1f, -0.2f, 0.35f, 0.0f, -0.999f, 1.0f};
    solution.refinement.inverse(6, 6) = inverse77;
    solution.table.fit.unit_weight_variance = 1.0f;
  }
  // A template so that it takes TaggedReports as well as the plain Reports.
  template <class Reports>
  void list(Reports& reports) {
    // Must run before the writing: it fills solution.correction, which is then printed, and
    // solution.notes, which the NoteWriter sends to the screen.
    solution.correction = lattice::correction_statistics(settings, solution.refinement,
                                                         solution.table.fit, solution.notes);
    listing::NoteWriter notes(solution.notes, reports.screen);
    listing::write_correction_statistics(settings, solution, reports.channels, notes);
  }
};

// The other e.s.d.s follow the same way: sqrt(1.44E-8) = 0.00012 is printed without conversion for
// a coefficient, while sqrt(2E-6) / (pi/360) = 0.16206 is in degrees. The wavelength's error is
// 0.0001 / 1.5406, or 0.0065 percent, shown as 0.006. ICORR = 0 prints no correction line,
// whatever the inverse holds.
TEST(CorrectionLines, TheCorrectionByIcorr) {
  const struct {
    std::int32_t ICORR;
    float inverse77;
    float wavelength_sigma;
    const char* want;
  } cases[] = {
      // sqrt(1e-8) / (pi/360): the zero's e.s.d. in degrees of 2-theta.
      {3, 1.0e-8f, 0.0f, " THE E.S.D. OF 2-THETA-ZERO IS   0.01146\r\n"},
      {-1, 1.44e-8f, 0.0f,
       " THE CORRECTION COEFFICIENT (ICORR = -1) IS  0.123000E-02 WITH E.S.D.   0.00012\r\n"
       " AND WITH CORRELATION COEFFICIENTS  0.100 -0.200  0.350  0.000 -0.999  1.000\r\n"},
      // Any negative ICORR prints the same line; an e.s.d. below 0.000005 shows as zero.
      {-4, 1.0e-11f, 0.0f,
       " THE CORRECTION COEFFICIENT (ICORR = -1) IS  0.123000E-02 WITH E.S.D.   0.00000\r\n"
       " AND WITH CORRELATION COEFFICIENTS  0.100 -0.200  0.350  0.000 -0.999  1.000\r\n"},
      {0, 1.0f, 0.0f, ""},
      {0, 1.0f, 0.0001f,
       " A RELATIVE ERROR OF 0.006 PERCENT IN THE WAVELENGTH IS USED TO CORRECT THE STANDARD "
       "DEVIATIONS.\r\n"},
      {2, 2.0e-6f, 0.0001f,
       " THE E.S.D. OF 2-THETA-ZERO IS   0.16206\r\n"
       " A RELATIVE ERROR OF 0.006 PERCENT IN THE WAVELENGTH IS USED TO CORRECT THE STANDARD "
       "DEVIATIONS.\r\n"},
  };
  for (const auto& c : cases) {
    CorrectionCase t(c.ICORR, c.inverse77, c.wavelength_sigma);
    fixtures::Reports reports;
    t.list(reports);
    EXPECT_EQ(reports.full.text, c.want) << c.ICORR;
    EXPECT_EQ(reports.brief.text + reports.screen.text, "") << c.ICORR;
  }
}

// The e.s.d.'s notes come before the correction's lines, the widening's after them.
TEST(CorrectionLines, NotesWhereTheyFall) {
  // The negative variance makes the correction's e.s.d. undefined. A wavelength e.s.d. equal to
  // the wavelength is an error of 100 percent, and 100.000 needs seven characters where the field
  // has six, hence the asterisks.
  CorrectionCase t(-1, -1.0e-12f, 1.5406f);
  // 1E19 squared is 1E38, which together with the 3E38 below already exceeds the largest float of
  // about 3.4E38, so the widened variance becomes infinite.
  t.solution.refinement.reciprocal_tensor[0] = 1.0e19f;
  t.solution.refinement.inverse(0, 0) = 3.0e38f;  // widened beyond the largest float
  fixtures::TaggedReports reports;
  t.list(reports);
  // S marks the screen and F the full report. The log shows the order across the two channels,
  // which their separate texts cannot. Three full lines come under two F's, so the letters do not
  // count lines.
  EXPECT_EQ(reports.log, "SFFS");
  EXPECT_EQ(reports.screen.text,
            crlf_lines({" SQRT ERROR: ARGUMENT -1.000000E-12 IS NEGATIVE, RESULT SET TO UNDEFINED "
                        "(VARIANCE OF THE CORRECTION PARAMETER)",
                        " SQRT ERROR: ARGUMENT INF IS INFINITE, RESULT SET TO INFINITY (WIDENED "
                        "VARIANCE OF G11)"}));
  // The undefined e.s.d. fills its field with question marks, and the correlations and the
  // wavelength line still follow.
  EXPECT_EQ(reports.full.text,
            " THE CORRECTION COEFFICIENT (ICORR = -1) IS  0.123000E-02 WITH E.S.D.??????????\r\n"
            " AND WITH CORRELATION COEFFICIENTS  0.100 -0.200  0.350  0.000 -0.999  1.000\r\n"
            " A RELATIVE ERROR OF****** PERCENT IN THE WAVELENGTH IS USED TO CORRECT THE "
            "STANDARD DEVIATIONS.\r\n");
}

}  // namespace
}  // namespace latfit
