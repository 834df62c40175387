/*
 * Prints a metric tensor, the cell derived from it, and the covariance and correlation matrices of
 * both. The cell is computed once, and both blocks then draw on that result and on TENCOM. Values
 * stored by axis pair are reordered for print through index tables, and a direct cell is also
 * summarised on the brief channel.
 */
#include "cell/metric.hpp"

#include <array>

#include "cell/cell_parameters.hpp"
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"

namespace latfit {

using namespace format::literals;

namespace {

// Printed order of the cell vectors: a, b, c, cos alpha, cos beta, cos gamma, then the angles.
constexpr int kPrintedCosines[6] = {1, 2, 3, 6, 5, 4};
// The pairs 12, 13, 23 enclose gamma, beta and alpha, so alpha, beta, gamma are elements 9, 8, 7
// and their cosines 6, 5, 4.
constexpr int kPrintedVectors[9] = {1, 2, 3, 6, 5, 4, 9, 8, 7};
constexpr int kShortVectors[6] = {1, 2, 3, 9, 8, 7};

void write_tensor_block(const Tencom& tencom, const CellParameters& cell, records::Channel& full) {
  static constexpr auto& kHeading =
      "(1X,90HMETRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, "
      "23 IN A**,I2/6(1X,E13.6)/6(1X,E13.6),44HVARIANCE-COVARIANCE AND CORRELATION MATRICES)"_fmt;
  static constexpr auto& kMatrixRow = "(6(1X,E13.6),8X,6F7.4)"_fmt;

  std::array<format::Item, 13> heading;
  heading[0] = tencom.IPOW1;
  for (int k = 1; k <= 6; ++k) {
    heading[k] = tencom.par(k);
    heading[6 + k] = cell.sigg(k);
  }
  format::write(full, kHeading, heading);

  for (int r = 1; r <= 6; ++r) {
    std::array<format::Item, 12> row;
    for (int j = 1; j <= 12; ++j) row[j - 1] = tencom.anorm(r, j);
    format::write(full, kMatrixRow, row);
  }
}

void write_cell_block(const Tencom& tencom, const CellParameters& cell, Channels& channels) {
  static constexpr auto& kHeading =
      "(1X,14HVECTORS IN A**,I2,69H  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, AND "
      "THEIR E.S.D-S/9F14.6/9F14.6/44HVARIANCE-COVARIANCE AND CORRELATION MATRICES)"_fmt;
  static constexpr auto& kShort =
      "(/'Vectors  -- A, B, C, ALPHA, BETA, GAMMA ',' and  their  e.s.d\"s  '/6F12.5/6F12.5)"_fmt;
  static constexpr auto& kMatrixRow = "(6(1X,E13.6),8X,6F7.4)"_fmt;

  std::array<format::Item, 19> vectors;
  vectors[0] = tencom.IPOW2;
  // For k = 3 the table gives element 6, so cos alpha lands in item 4 and its e.s.d. in item 13.
  for (int k = 0; k < 9; ++k) {
    vectors[1 + k] = cell.vec(kPrintedVectors[k]);
    vectors[10 + k] = cell.sigv(kPrintedVectors[k]);
  }
  format::write(channels.full, kHeading, vectors);

  // Only the direct cell goes to the short report.
  if (tencom.IPOW2 > 0) {
    std::array<format::Item, 12> brief;
    for (int k = 0; k < 6; ++k) {
      brief[k] = cell.vec(kShortVectors[k]);
      brief[6 + k] = cell.sigv(kShortVectors[k]);
    }
    format::write(channels.brief, kShort, brief);
  }

  // Rows and columns take the same permutation, which keeps variances on the diagonal: the fourth
  // printed row has r = 6, and its fourth entry is vcv(6, 6), the variance of cos alpha.
  for (const int r : kPrintedCosines) {
    std::array<format::Item, 12> row;
    for (int k = 0; k < 6; ++k) {
      row[k] = cell.vcv(r, kPrintedCosines[k]);
      row[6 + k] = cell.crv(r, kPrintedCosines[k]);
    }
    format::write(channels.full, kMatrixRow, row);
  }
}

}  // namespace

void METRIC(Tencom& tencom, Channels& channels) {
  // Must precede write_tensor_block, which prints ANORM columns 7-12: this call fills them with
  // the tensor's correlations.
  const CellParameters cell = cell_parameters(tencom, channels.screen);
  write_tensor_block(tencom, cell, channels.full);
  write_cell_block(tencom, cell, channels);
}

}  // namespace latfit
