// The domain's value types start here: a problem as the data file gives it.
//
// How the card deck's and the reports' terms map to the code's names:
//
//   card / report term          code
//   TITLE                       Problem::title
//   ICORR, ISYM                 Settings::ICORR, Settings::ISYM (card fields keep their names)
//   WAVEL, SWAVEL, QFAC         wavelength, wavelength_sigma, q_factor (4 / lambda**2)
//   ZERO2T, DZERO               zero_shift, zero_step
//   HKL, TTOBS, SIGTT           hkl, two_theta_obs, sigma_two_theta
//   NREF, MAXREF                reflection_count, kReflectionCapacity
//   IDEP, IGOV, CFAC            Constraint::dependent, governing, factor
//   PAR(1..6), PAR(7)           reciprocal_tensor, correction
//   ANORM / Inv, VCV, CRV       normal matrix / inverse, covariance, correlation
//   QOBS, WGT, RCORR, NFREE     q_obs, weight, correlations, free_parameters
//   SUMWR, NDF, ERRFIT          unit_weight_variance, degrees_of_freedom, error_of_fit
//   SIGCOR                      correction_sigma
//   SIGG                        tensor_sigma
//   VEC, SIGV                   cell, cell_sigma
//   IPOW1, IPOW2                the listing's exponents of Angstrom
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace latfit::lattice {

inline constexpr std::int32_t kReflectionCapacity = 200;

// The control card.
struct Settings {
  std::int32_t ICORR = 0;   // < 0 Q correction, > 0 2-theta zero in at most ICORR cycles, 0 none
  std::int32_t ISYM = 0;    // crystal system 1..9
  float wavelength = 0.0f;  // Angstrom
  float wavelength_sigma = 0.0f;  // Angstrom
  float zero_shift = 0.0f;        // the starting 2-theta zero, degrees
};

struct Reflection {
  std::array<float, 3> hkl{};    // h, k, l as read (reals)
  float two_theta_obs = 0.0f;    // degrees
  float sigma_two_theta = 0.0f;  // degrees
  float q_factor = 0.0f;         // 4 / lambda**2 of the reflection's wavelength
};

struct Problem {
  std::array<char, 80> title{};
  Settings settings;
  // Cards with an angle, those beyond the capacity included (the count stops at the
  // largest 32-bit integer).
  std::int32_t cards_with_angle = 0;
  std::int32_t reflection_count = 0;  // the first kReflectionCapacity of them are kept
  std::array<Reflection, kReflectionCapacity> reflection_storage{};

  std::span<const Reflection> reflections() const {
    return {reflection_storage.data(), static_cast<std::size_t>(reflection_count)};
  }
  // 4 / lambda**2 of the control card's wavelength.
  float q_factor() const { return 4.0f / (settings.wavelength * settings.wavelength); }
  // Whether some reflection was measured at a wavelength of its own.
  bool has_own_wavelengths() const {
    const float control = q_factor();
    for (const Reflection& r : reflections())
      if (r.q_factor != control) return true;
    return false;
  }
};

}  // namespace latfit::lattice
