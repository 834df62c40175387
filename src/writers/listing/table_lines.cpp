/*
 * Writes the table of measured against computed angles to both reports, then the figures of the
 * fit. The full row carries every column, the brief row a selection in another order. Each row's
 * notes reach the screen before the row is written, so the screen follows the course of the
 * calculation.
 */
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "listing/sections.hpp"

namespace latfit::listing {

using namespace format::literals;

void write_observation_table(const lattice::Solution& solution, const Channels& channels,
                             NoteWriter& notes) {
  static constexpr auto& kFullIntro =
      "(/1X,81HMEASURED AND COMPUTED 2-THETA ANGLES AND Q-VALUES. Q IS "
      "(2*SIN(THETA)/LAMBDA)**2./40H 2THETA-TRUE = 2THETA-OBS - CORR,CORR = ,F7.3/107H FOR "
      "ICORR = -1, 2THETA-CALC AND Q-CALC ARE NOT THE -TRUE- VALUES BUT DERIVED FROM Q-TRUE "
      "+ CORRECTION TERM/)"_fmt;
  static constexpr auto& kBriefIntro =
      "(1X,'2-THETA(TRUE) = 2-THETA(OBS) - CORR, CORR = ',F7.3/)"_fmt;
  static constexpr auto& kFullHeadings =
      "(1H ,3X,1HH,4X,1HK,4X,1HL,3X,10H2THETA-OBS,2X,11H2THETA-TRUE,2X,11H2THETA-CALC,1X,"
      "12HDELTA-2THETA,1X,12HE.S.D.2THETA,1X,12HDELTA/E.S.D.,8X,5HD-OBS,7X,6HD-CALC/)"_fmt;
  static constexpr auto& kBriefHeadings =
      "('   H   K   L      2THETA       D-OBS      2THETA     ','  D-CAL      DELTA  ')"_fmt;
  static constexpr auto& kBriefHeadings2 =
      "('                    OBS                    CALC      ','            2-THETA '/)"_fmt;
  // Three indices, six columns for the angles and their deviations, and two for the d-values: 15 +
  // 78 + 22 = 115 characters. A column added to the row needs a change here and in the headings.
  static constexpr auto& kFullRow = "(3I5,6(2X,F11.3),2F11.3)"_fmt;
  static constexpr auto& kBriefRow = "(3I4,5(2X,F10.3))"_fmt;
  static constexpr auto& kFullFit =
      "(1X,12HERROR OF FIT,11X,F10.4/29H NUMBER OF DEGREES OF FREEDOM,I5)"_fmt;
  static constexpr auto& kBriefFit =
      "(/' error of fit     ',4X,F10.4/' nr. degrees of freedom',I4)"_fmt;
  static constexpr auto& kBriefAverages =
      "(1H ,'average 2theta dif.   ',F10.5,/,' average 1(d*d) dif.   ',F10.5)"_fmt;

  // The same shift goes into both introductions as CORR, the amount taken off the observed angle.
  const float zero = solution.refinement.zero_shift;
  format::write(channels.full, kFullIntro, {zero});
  format::write(channels.brief, kBriefIntro, {zero});

  // The headings wait for the first row and come after its notes. A table without rows has the
  // introductions and the fit lines but no headings.
  bool headings_written = false;
  for (const lattice::ObservationRow& row : solution.table.rows()) {
    notes.write_up_to(row.notes_end);
    if (!headings_written) {
      format::write(channels.full, kFullHeadings, {});
      format::write(channels.brief, kBriefHeadings, {});
      format::write(channels.brief, kBriefHeadings2, {});
      headings_written = true;
    }
    const auto& [h, k, l] = row.hkl;
    format::write(
        channels.full, kFullRow,
        {h, k, l, row.two_theta_obs, row.two_theta_true, row.two_theta_calc, row.delta_two_theta,
         row.sigma_two_theta, row.delta_over_sigma, row.d_obs, row.d_calc});
    // Here each angle is followed by its d-value, observed then calculated, with the difference
    // last. The brief report has no column for the corrected angle, the e.s.d. or their ratio.
    format::write(channels.brief, kBriefRow,
                  {h, k, l, row.two_theta_obs, row.d_obs, row.two_theta_calc, row.d_calc,
                   row.delta_two_theta});
  }

  const lattice::FitStatistics& fit = solution.table.fit;
  // Brings out the notes made after the last row, ahead of the fit lines.
  notes.write_up_to(solution.table.notes_end);
  format::write(channels.full, kFullFit, {fit.error_of_fit, fit.degrees_of_freedom});
  format::write(channels.brief, kBriefFit, {fit.error_of_fit, fit.degrees_of_freedom});
  // Brief report only. The second average is that of Q, which the line calls 1(d*d): by Bragg's
  // law (2 sin(theta)/lambda)**2 equals 1/d**2.
  format::write(channels.brief, kBriefAverages, {fit.mean_delta_two_theta, fit.mean_delta_q});
}

}  // namespace latfit::listing
