#include "lattice/correction_statistics.hpp"

#include <array>

#include "numeric/angles.hpp"

namespace latfit::lattice {

namespace {

// Which value a square root of the widening was taken of, by tensor element.
constexpr std::array<const char*, 6> kVarianceBefore = {"VARIANCE OF G11", "VARIANCE OF G22",
                                                        "VARIANCE OF G33", "VARIANCE OF G12",
                                                        "VARIANCE OF G13", "VARIANCE OF G23"};
constexpr std::array<const char*, 6> kVarianceWidened = {
    "WIDENED VARIANCE OF G11", "WIDENED VARIANCE OF G22", "WIDENED VARIANCE OF G33",
    "WIDENED VARIANCE OF G12", "WIDENED VARIANCE OF G13", "WIDENED VARIANCE OF G23"};

// Q goes with 1/lambda**2, so the wavelength's relative error enters every tensor element
// twice over. Adding it to the variances and scaling each covariance by both ratios keeps
// the correlation coefficients as they were.
void widen_by_wavelength_error(const Settings& settings, const std::array<float, 6>& g,
                               numeric::Matrix6& v, numeric::Notes& notes) {
  const float WLFAC = 2.0f * settings.wavelength_sigma / settings.wavelength;
  std::array<float, 6> ratio{};
  for (std::size_t k = 0; k < 6; ++k) {
    // An element without variance (fixed at zero) is left out rather than divided by.
    if (v(k, k) > 0.0f) {
      const float sigma_old = numeric::checked_sqrt(v(k, k), notes, kVarianceBefore[k]);
      const float term = WLFAC * g[k];
      v(k, k) = v(k, k) + term * term;
      ratio[k] = numeric::checked_sqrt(v(k, k), notes, kVarianceWidened[k]) / sigma_old;
    }
  }
  for (std::size_t k = 0; k < 5; ++k) {
    for (std::size_t l = k + 1; l < 6; ++l) {
      const float x = ratio[k] * v(k, l) * ratio[l];
      v(k, l) = x;
      v(l, k) = x;
    }
  }
}

}  // namespace

CorrectionStatistics correction_statistics(const Settings& settings, const Refinement& refinement,
                                           const FitStatistics& fit, numeric::Notes& notes) {
  CorrectionStatistics stats;
  for (std::size_t j = 0; j < 7; ++j)
    for (std::size_t i = 0; i < 7; ++i)
      stats.covariance(i, j) = fit.unit_weight_variance * refinement.inverse(i, j);

  stats.correction_sigma =
      numeric::checked_sqrt(stats.covariance(6, 6), notes, "VARIANCE OF THE CORRECTION PARAMETER");
  if (settings.ICORR > 0) stats.correction_sigma = stats.correction_sigma / numeric::kPiOver360;
  stats.notes_after_sigma = notes.size();

  for (std::size_t i = 0; i < 6; ++i)
    for (std::size_t j = 0; j < 6; ++j) stats.tensor_covariance(i, j) = stats.covariance(i, j);
  if (settings.wavelength_sigma > 0.0f) {
    stats.widened = true;
    stats.wavelength_error_percent = 100.0f * settings.wavelength_sigma / settings.wavelength;
    widen_by_wavelength_error(settings, refinement.reciprocal_tensor, stats.tensor_covariance,
                              notes);
  }
  stats.notes_end = notes.size();
  return stats;
}

}  // namespace latfit::lattice
