/*
 * Compares each observed angle with the one computed from the refined tensor and prints a row per
 * reflection on both reports. Along the way it sums the weighted squared residuals and the
 * differences, then turns them into the error of fit and two averages. The results stay in `fit`
 * for later steps: SUMWR becomes s**2 for the variance matrix, and GMAT holds the tensor that the
 * direct cell inverts. It therefore has to run after the refinement and before those steps.
 */
#include "results/observation_table.hpp"

#include <cmath>  // for fabs

#include "driver/arithmetic.hpp"
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"
#include "results/printed_index.hpp"

namespace latfit {

using namespace format::literals;

namespace {

// Spreads the six tensor parameters over a symmetric 3 x 3 matrix, in the order 11, 22, 33, 12,
// 13, 23. Parameter 4, for example, lands in both (1,2) and (2,1). Columns 4 to 6 are left alone.
void fill_gmat(const Tencom& tencom, Fit& fit) {
  fit.gmat(1, 1) = tencom.par(1);
  fit.gmat(2, 2) = tencom.par(2);
  fit.gmat(3, 3) = tencom.par(3);
  fit.gmat(1, 2) = fit.gmat(2, 1) = tencom.par(4);
  fit.gmat(1, 3) = fit.gmat(3, 1) = tencom.par(5);
  fit.gmat(2, 3) = fit.gmat(3, 2) = tencom.par(6);
}

}  // namespace

void write_observation_table(const Control& control, const Reflections& reflections,
                             const Refinement& refinement, const Tencom& tencom, Channels& channels,
                             std::int32_t& headings_written, Fit& fit) {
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
  static constexpr auto& kFullRow = "(3I5,6(2X,F11.3),2F11.3)"_fmt;
  static constexpr auto& kBriefRow = "(3I4,5(2X,F10.3))"_fmt;
  static constexpr auto& kFullFit =
      "(1X,12HERROR OF FIT,11X,F10.4/29H NUMBER OF DEGREES OF FREEDOM,I5)"_fmt;
  static constexpr auto& kBriefFit =
      "(/' error of fit     ',4X,F10.4/' nr. degrees of freedom',I4)"_fmt;
  static constexpr auto& kBriefAverages =
      "(1H ,'average 2theta dif.   ',F10.5,/,' average 1(d*d) dif.   ',F10.5)"_fmt;

  records::Channel& screen = channels.screen;
  // Starts as a plain running sum; it becomes s**2 only after the loop.
  fit.SUMWR = 0.0f;
  // Used only when ICORR is negative, as the coefficient of the correction term.
  const float c = tencom.par(7);

  format::write(channels.full, kFullIntro, {control.ZERO2T});
  format::write(channels.brief, kBriefIntro, {control.ZERO2T});

  fill_gmat(tencom, fit);
  fit.SUMDTT = 0.0f;
  fit.SUMDQ = 0.0f;

  for (int i = 1; i <= reflections.NREF; ++i) {
    const std::int32_t h = printed_index(reflections.hkl(1, i));
    const std::int32_t k = printed_index(reflections.hkl(2, i));
    const std::int32_t l = printed_index(reflections.hkl(3, i));
    const float qfac = reflections.qfac(i);
    const float two_theta_true = reflections.ttobs(i) - control.ZERO2T;

    // Nine terms, j outer and k inner, each product left to right: the printed digits
    // depend on this order of single-precision rounding.
    float q_calc = 0.0f;
    for (int jj = 1; jj <= 3; ++jj) {
      for (int kk = 1; kk <= 3; ++kk) {
        q_calc = q_calc + reflections.hkl(jj, i) * fit.gmat(jj, kk) * reflections.hkl(kk, i);
      }
    }
    if (control.ICORR < 0) {
      // The correction is taken at the observed angle less the zero shift, since the calculated
      // angle is only derived further down.
      const float s = sin_rounded(two_theta_true * kPiOver180);
      q_calc = q_calc + c * qfac * (s * s);
    }

    // By the definition of Q in the heading, Q divided by its factor is the square of sin(theta).
    const float sin_theta =
        checked_sqrt(q_calc / qfac, screen, "Q-CALC/QFAC FOR SIN THETA-CALC", i);
    // Dividing by pi/360 turns radians into degrees and theta into 2-theta in one step: a sine of
    // 0.5 gives pi/6, which becomes 60 degrees.
    const float two_theta_calc =
        checked_asin(sin_theta, screen, "SIN THETA-CALC FOR 2THETA-CALC", i) / kPiOver360;
    const float delta = two_theta_true - two_theta_calc;
    const float delta_over_sigma = delta / reflections.sigtt(i);

    const float residual = refinement.qobs(i) - q_calc;
    fit.SUMWR = fit.SUMWR + (residual * residual) * refinement.wgt(i);

    // The count belongs to the whole run, so a later table gets no second heading. As the test
    // sits inside the loop, a table without reflections has none either.
    if (headings_written < 1) {
      format::write(channels.full, kFullHeadings, {});
      format::write(channels.brief, kBriefHeadings, {});
      format::write(channels.brief, kBriefHeadings2, {});
      ++headings_written;
    }

    // Q is 1/d**2, hence the reciprocal root: Q = 0.25 gives d = 2.
    const float d_obs = 1.0f / checked_sqrt(refinement.qobs(i), screen, "Q-OBS FOR D-OBS", i);
    const float d_calc = 1.0f / checked_sqrt(q_calc, screen, "Q-CALC FOR D-CALC", i);

    format::write(channels.full, kFullRow,
                  {h, k, l, reflections.ttobs(i), two_theta_true, two_theta_calc, delta,
                   reflections.sigtt(i), delta_over_sigma, d_obs, d_calc});
    // The short row has its own order, with the observed d before the calculated angle.
    format::write(channels.brief, kBriefRow,
                  {h, k, l, reflections.ttobs(i), d_obs, two_theta_calc, d_calc, delta});

    // Summed with its sign, so +0.01 and -0.01 cancel in the average, while the 1/d**2 differences
    // below are summed by size.
    fit.SUMDTT = fit.SUMDTT + delta;
    // From the d values just printed, not from the Q values they came from.
    const float dq = 1.0f / (d_obs * d_obs) - 1.0f / (d_calc * d_calc);
    fit.SUMDQ = fit.SUMDQ + std::fabs(dq);
  }

  // Observations less free parameters: 4 reflections and 1 parameter leave 3. At zero or below the
  // sum stays undivided.
  fit.NDF = reflections.NREF - refinement.NFREE;
  if (fit.NDF > 0) fit.SUMWR = fit.SUMWR / static_cast<float>(fit.NDF);
  // SUMWR now holds s**2, from which the correction statistics form the variance-covariance
  // matrix; taking the root here leaves it unchanged.
  fit.ERRFIT = checked_sqrt(fit.SUMWR, screen, "S**2 FOR ERROR OF FIT");

  const float nref = static_cast<float>(reflections.NREF);
  format::write(channels.full, kFullFit, {fit.ERRFIT, fit.NDF});
  format::write(channels.brief, kBriefFit, {fit.ERRFIT, fit.NDF});
  format::write(channels.brief, kBriefAverages, {fit.SUMDTT / nref, fit.SUMDQ / nref});
}

}  // namespace latfit
