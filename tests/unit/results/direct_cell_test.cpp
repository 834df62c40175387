/*
 * Checks the two cell sections of the report, reciprocal and direct: the tensor g and its
 * variances go in, and out come the tensor, the axes and angles with their e.s.d.s and the
 * covariance matrices. fill() puts g into Fit as the observation table would, while the variances
 * stay in Tencom. The direct section needs the inverse of g, so a singular g ends the run between
 * the two.
 */
#include "results/direct_cell.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../cell/examples.hpp"
#include "../support/step_channels.hpp"

namespace latfit {
namespace {

using support::crlf_lines;

const std::string kDashes(132, '-');

// g as the observation table leaves it: the full symmetric matrix in columns 1-3.
void fill(Fit& fit, const Tencom& t) {
  // The order 11, 22, 33, 12, 13, 23 of PAR: par(4) goes to (1,2) and (2,1), while a diagonal
  // element is written twice to the same place.
  constexpr int kRow[6] = {1, 2, 3, 1, 1, 2};
  constexpr int kColumn[6] = {1, 2, 3, 2, 3, 3};
  for (int n = 0; n < 6; ++n) {
    fit.gmat(kRow[n], kColumn[n]) = t.par(n + 1);
    fit.gmat(kColumn[n], kRow[n]) = t.par(n + 1);
  }
}

TEST(WriteCells, CubicReciprocalAndDirectSections) {
  Tencom t = cell_test::cubic_reciprocal();
  Fit fit;
  fill(fit, t);
  support::StepChannels reports;
  write_cells(fit, reports.channels, t);

  // Direct g11 is 25, so a is 5 and its e.s.d. is 0.0625 / (2 * 5) = 0.00625. The variances given
  // to the covariance rows are the squares of the e.s.d.s, 0.0625**2 = 0.390625E-02 and 0.00625**2
  // = 0.390625E-04.
  EXPECT_EQ(
      reports.full.text,
      crlf_lines({" " + kDashes, "RECIPROCAL ELEMENTS."}) +
          crlf_lines(cell_test::cubic_reciprocal_section()) +
          crlf_lines({kDashes, "DIRECT ELEMENTS.",
                      " METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, "
                      "33, 12, 13, 23 IN A** 2",
                      "  0.250000E+02  0.250000E+02  0.250000E+02  0.000000E+00  "
                      "0.000000E+00  0.000000E+00",
                      "  0.625000E-01  0.625000E-01  0.625000E-01  0.000000E+00  "
                      "0.000000E+00  0.000000E+00VARIANCE-COVARIANCE AND CORRELATION MATRICES"}) +
          crlf_lines(cell_test::cubic_covariance_rows("0.390625E-02")) +
          crlf_lines({" VECTORS IN A** 1  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, "
                      "AND THEIR E.S.D-S",
                      "      5.000000      5.000000      5.000000      0.000000      "
                      "0.000000      0.000000     90.000000     90.000000     90.000000",
                      "      0.006250      0.006250      0.006250      0.000000      "
                      "0.000000      0.000000      0.000000      0.000000      0.000000",
                      "VARIANCE-COVARIANCE AND CORRELATION MATRICES"}) +
          crlf_lines(cell_test::cubic_covariance_rows("0.390625E-04")));
  EXPECT_EQ(
      reports.brief.text,
      crlf_lines({"", "Vectors  -- A, B, C, ALPHA, BETA, GAMMA  and  their  e.s.d\"s  ",
                  "     5.00000     5.00000     5.00000    90.00000    90.00000    90.00000",
                  "     0.00625     0.00625     0.00625     0.00000     0.00000     0.00000"}));
  EXPECT_EQ(reports.screen.text, "");
  // The powers of the last section written: A** 2 for its tensor and A** 1 for its vectors.
  EXPECT_EQ(t.IPOW1, 2);
  EXPECT_EQ(t.IPOW2, 1);
}

TEST(WriteCells, SingularReciprocalTensorEndsAfterTheReciprocalSection) {
  Tencom t;
  // par(1) stays zero, so with no cross terms the determinant is 0 * 0.04 * 0.04 = 0.
  t.par(2) = t.par(3) = 0.04f;
  t.anorm(2, 2) = t.anorm(3, 3) = 1.0e-8f;
  Fit fit;
  fill(fit, t);
  support::StepChannels reports;
  EXPECT_THROW(write_cells(fit, reports.channels, t), RunAborted);

  const std::string message =
      " RECIPROCAL METRIC TENSOR IS A SINGULAR MATRIX. CHECK YOUR DATA.\r\n";
  const std::string& full = reports.full.text;
  EXPECT_TRUE(full.starts_with(crlf_lines({" " + kDashes, "RECIPROCAL ELEMENTS."})));
  // An ASSERT, because with a shorter text the unsigned difference below would wrap around.
  ASSERT_GE(full.size(), message.size());
  EXPECT_EQ(full.substr(full.size() - message.size()), message);
  EXPECT_EQ(full.find("DIRECT ELEMENTS."), std::string::npos);
  EXPECT_NE(full.find(" VECTORS IN A**-1"), std::string::npos);
  EXPECT_EQ(reports.brief.text, "");
  EXPECT_EQ(t.IPOW2, -1);
}

}  // namespace
}  // namespace latfit
