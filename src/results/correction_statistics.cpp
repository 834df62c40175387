#include "results/correction_statistics.hpp"

#include <array>

#include "driver/arithmetic.hpp"
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"

namespace latfit {

using namespace format::literals;

namespace {

// Which value a square root of the wavelength step was taken of, by tensor element.
constexpr std::array<const char*, 6> kVarianceBefore = {"VARIANCE OF G11", "VARIANCE OF G22",
                                                        "VARIANCE OF G33", "VARIANCE OF G12",
                                                        "VARIANCE OF G13", "VARIANCE OF G23"};
constexpr std::array<const char*, 6> kVarianceWidened = {
    "WIDENED VARIANCE OF G11", "WIDENED VARIANCE OF G22", "WIDENED VARIANCE OF G33",
    "WIDENED VARIANCE OF G12", "WIDENED VARIANCE OF G13", "WIDENED VARIANCE OF G23"};

// Q goes with 1/lambda**2, so the wavelength's relative error enters every tensor element
// twice over. Adding it to the variances and scaling each covariance by both ratios keeps
// the correlation coefficients as they were.
void widen_by_wavelength_error(const Control& control, Channels& channels, Tencom& tencom) {
  static constexpr auto& kPercent =
      "(1X,19HA RELATIVE ERROR OF,F6.3,70H PERCENT IN THE WAVELENGTH IS USED TO CORRECT THE "
      "STANDARD DEVIATIONS.)"_fmt;

  const float WLFAC = 2.0f * control.SWAVEL / control.WAVEL;
  format::write(channels.full, kPercent, {100.0f * control.SWAVEL / control.WAVEL});

  std::array<float, 6> SIGRAT{};
  for (int k = 1; k <= 6; ++k) {
    SIGRAT[k - 1] = 0.0f;
    // An element without variance (fixed at zero) is left out rather than divided by.
    if (tencom.anorm(k, k) > 0.0f) {
      const float sigma_old =
          checked_sqrt(tencom.anorm(k, k), channels.screen, kVarianceBefore[k - 1]);
      const float term = WLFAC * tencom.par(k);
      tencom.anorm(k, k) = tencom.anorm(k, k) + term * term;
      SIGRAT[k - 1] =
          checked_sqrt(tencom.anorm(k, k), channels.screen, kVarianceWidened[k - 1]) / sigma_old;
    }
  }
  for (int k = 1; k <= 5; ++k) {
    for (int l = k + 1; l <= 6; ++l) {
      const float v = SIGRAT[k - 1] * tencom.anorm(k, l) * SIGRAT[l - 1];
      tencom.anorm(k, l) = v;
      tencom.anorm(l, k) = v;
    }
  }
}

}  // namespace

void write_correction_statistics(const Control& control, const Refinement& refinement,
                                 const Fit& fit, Channels& channels, Tencom& tencom) {
  static constexpr auto& kZeroEsd = "(1X,29HTHE E.S.D. OF 2-THETA-ZERO IS,F10.5)"_fmt;
  static constexpr auto& kCoefficient =
      "(1X,42HTHE CORRECTION COEFFICIENT (ICORR = -1) IS,E14.6,12H WITH E.S.D.,F10.5/34H AND "
      "WITH CORRELATION COEFFICIENTS,6F7.3)"_fmt;

  // V = s**2 Inv over all seven parameters; the normal matrix in columns 1-7 is done with.
  for (int j = 1; j <= 7; ++j) {
    for (int i = 1; i <= 7; ++i) tencom.anorm(i, j) = fit.SUMWR * tencom.inv(i, j);
  }

  float SIGCOR =
      checked_sqrt(tencom.anorm(7, 7), channels.screen, "VARIANCE OF THE CORRECTION PARAMETER");
  if (control.ICORR > 0) {
    SIGCOR = SIGCOR / kPiOver360;  // x7 is pi/360 per degree of zero
    format::write(channels.full, kZeroEsd, {SIGCOR});
  } else if (control.ICORR < 0) {
    const auto& r = refinement.RCORR;
    format::write(channels.full, kCoefficient,
                  {tencom.par(7), SIGCOR, r[0], r[1], r[2], r[3], r[4], r[5]});
  }

  if (control.SWAVEL > 0.0f) widen_by_wavelength_error(control, channels, tencom);
}

}  // namespace latfit
