/*
 * Formats the correction statistics and the two cell sections of the reports. Each block gathers
 * its values in an array of format items, and the format takes them strictly in that order, so an
 * item's place in the array decides the column and heading it falls under. The cell values are
 * stored in another order than the printed one, and the index tables below translate between them;
 * the tensor values need no translation. The direct and the reciprocal cell share the same code,
 * told apart by the power of the unit and by whether the brief report gets a copy.
 */
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "listing/sections.hpp"

namespace latfit::listing {

using namespace format::literals;

namespace {

// Printed order of the cell vectors: a, b, c, cos alpha, cos beta, cos gamma, then the
// angles; alpha lies between axes 2 and 3.
constexpr std::size_t kPrintedCosines[6] = {0, 1, 2, 5, 4, 3};
// Entry k is the stored index of the value printed in place k. COSA is printed fourth, so place 3
// holds 5, and GAMMA, printed last, comes from index 6. Values and e.s.d.s are both read through
// this table, which keeps each pair together.
constexpr std::size_t kPrintedVectors[9] = {0, 1, 2, 5, 4, 3, 8, 7, 6};
// The brief report leaves out the cosines: the lengths are followed directly by the stored angles
// 8, 7, 6, which are alpha, beta, gamma.
constexpr std::size_t kShortVectors[6] = {0, 1, 2, 8, 7, 6};

// One matrix row per record: six covariances, a gap of 8 blanks, then the same row of the
// correlation matrix, 84 + 8 + 42 = 134 characters.
constexpr auto& kMatrixRow = "(6(1X,E13.6),8X,6F7.4)"_fmt;

// The heading takes 13 items: the power, then the elements at 1 to 6 and their e.s.d.s at 7 to 12.
// Six matrix rows follow in the same element order.
void write_tensor_block(const lattice::CellParameters& cell, std::int32_t power,
                        records::Channel& full) {
  static constexpr auto& kHeading =
      "(1X,90HMETRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, "
      "23 IN A**,I2/6(1X,E13.6)/6(1X,E13.6),44HVARIANCE-COVARIANCE AND CORRELATION MATRICES)"_fmt;
  std::array<format::Item, 13> heading;
  heading[0] = power;
  for (std::size_t k = 0; k < 6; ++k) {
    heading[1 + k] = cell.tensor[k];
    heading[7 + k] = cell.tensor_sigma[k];
  }
  format::write(full, kHeading, heading);

  for (std::size_t r = 0; r < 6; ++r) {
    std::array<format::Item, 12> row;
    for (std::size_t j = 0; j < 6; ++j) {
      row[j] = cell.tensor_covariance(r, j);
      row[6 + j] = cell.tensor_correlation(r, j);
    }
    format::write(full, kMatrixRow, row);
  }
}

// The heading takes 1 + 9 + 9 = 19 items. The matrices after it cover the lengths and cosines, not
// the angles, so they have six rows against nine values.
void write_cell_block(const lattice::CellParameters& cell, std::int32_t power, bool brief_too,
                      const Channels& channels) {
  static constexpr auto& kHeading =
      "(1X,14HVECTORS IN A**,I2,69H  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, AND "
      "THEIR E.S.D-S/9F14.6/9F14.6/44HVARIANCE-COVARIANCE AND CORRELATION MATRICES)"_fmt;
  static constexpr auto& kShort =
      "(/'Vectors  -- A, B, C, ALPHA, BETA, GAMMA ',' and  their  e.s.d\"s  '/6F12.5/6F12.5)"_fmt;

  std::array<format::Item, 19> vectors;
  vectors[0] = power;
  for (std::size_t k = 0; k < 9; ++k) {
    vectors[1 + k] = cell.cell[kPrintedVectors[k]];
    vectors[10 + k] = cell.cell_sigma[kPrintedVectors[k]];
  }
  format::write(channels.full, kHeading, vectors);

  if (brief_too) {
    std::array<format::Item, 12> brief;
    for (std::size_t k = 0; k < 6; ++k) {
      brief[k] = cell.cell[kShortVectors[k]];
      brief[6 + k] = cell.cell_sigma[kShortVectors[k]];
    }
    format::write(channels.brief, kShort, brief);
  }

  // Rows and columns go through the same table, so the diagonal stays the diagonal: the fourth row
  // has r = 5, and its fourth column reads covariance(5, 5), the variance of cos alpha.
  for (const std::size_t r : kPrintedCosines) {
    std::array<format::Item, 12> row;
    for (std::size_t k = 0; k < 6; ++k) {
      row[k] = cell.covariance(r, kPrintedCosines[k]);
      row[6 + k] = cell.correlation(r, kPrintedCosines[k]);
    }
    format::write(channels.full, kMatrixRow, row);
  }
}

}  // namespace

// The sign of ICORR picks the line, and zero prints neither. The notes are advanced in every case,
// so their place on the screen does not depend on which lines are printed.
void write_correction_statistics(const lattice::Settings& settings,
                                 const lattice::Solution& solution, const Channels& channels,
                                 NoteWriter& notes) {
  static constexpr auto& kZeroEsd = "(1X,29HTHE E.S.D. OF 2-THETA-ZERO IS,F10.5)"_fmt;
  static constexpr auto& kCoefficient =
      "(1X,42HTHE CORRECTION COEFFICIENT (ICORR = -1) IS,E14.6,12H WITH E.S.D.,F10.5/34H AND "
      "WITH CORRELATION COEFFICIENTS,6F7.3)"_fmt;
  static constexpr auto& kPercent =
      "(1X,19HA RELATIVE ERROR OF,F6.3,70H PERCENT IN THE WAVELENGTH IS USED TO CORRECT THE "
      "STANDARD DEVIATIONS.)"_fmt;

  const lattice::CorrectionStatistics& stats = solution.correction;
  notes.write_up_to(stats.notes_after_sigma);
  if (settings.ICORR > 0) {
    format::write(channels.full, kZeroEsd, {stats.correction_sigma});
  } else if (settings.ICORR < 0) {
    const auto& r = solution.refinement.correlations;
    format::write(channels.full, kCoefficient,
                  {solution.refinement.correction, stats.correction_sigma, r[0], r[1], r[2], r[3],
                   r[4], r[5]});
  }
  // Independent of ICORR: a run without a refined correction can still have this line.
  if (stats.widened) format::write(channels.full, kPercent, {stats.wavelength_error_percent});
  notes.write_up_to(stats.notes_end);
}

void write_cell_section(const lattice::CellParameters& cell, CellSection section,
                        const Channels& channels) {
  // The headings give the unit as Angstrom to a power: A**-2 and A**-1 for the reciprocal
  // tensor and cell, A**2 and A**1 for the direct ones.
  const bool direct = section == CellSection::direct;
  write_tensor_block(cell, direct ? 2 : -2, channels.full);
  write_cell_block(cell, direct ? 1 : -1, direct, channels);
}

}  // namespace latfit::listing
