// Synthetic refinement problems: reflections computed in double precision from a known
// reciprocal tensor, and one reduced cell of each crystal system.
#pragma once

#include <array>
#include <cmath>  // for sin, asin, sqrt
#include <cstdint>

#include "lattice/problem.hpp"

namespace latfit::fixtures {

constexpr double kPi = 3.14159265358979323846;
constexpr double kWavelength = 1.5406;

using Tensor = std::array<double, 6>;  // g11 g22 g33 g12 g13 g23, 1/Angstrom**2

inline double q_of(const Tensor& g, double h, double k, double l) {
  return g[0] * h * h + g[1] * k * k + g[2] * l * l + 2 * g[3] * h * k + 2 * g[4] * h * l +
         2 * g[5] * k * l;
}

// A control card for the Cu wavelength without an e.s.d.
inline lattice::Settings settings(std::int32_t ISYM, std::int32_t ICORR, float zero_shift = 0.0f) {
  lattice::Settings s;
  s.ISYM = ISYM;
  s.ICORR = ICORR;
  s.wavelength = static_cast<float>(kWavelength);
  s.zero_shift = zero_shift;
  return s;
}

// Reflections computed in double precision from a tensor, as a diffractometer with its zero
// at `zero` degrees would record them. `qcorr` adds x7 * QFAC * sin**2(2 theta) to each Q.
struct Synthetic {
  Tensor g{};
  double zero = 0;
  double qcorr = 0;
  int max_index = 3;
  bool flat_l = false;  // every l = 0
  int limit = lattice::kReflectionCapacity;

  lattice::Problem make(const lattice::Settings& settings) const {
    lattice::Problem p;
    p.settings = settings;
    const double qfac = 4 / (kWavelength * kWavelength);
    for (int h = 0; h <= max_index; ++h)
      for (int k = -max_index; k <= max_index; ++k)
        for (int l = flat_l ? 0 : -max_index; l <= (flat_l ? 0 : max_index); ++l) {
          if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;  // one of each +-hkl pair
          const double q = q_of(g, h, k, l);
          // Solve q + qcorr * qfac * sin**2(2 theta) = qfac * sin**2(theta) by iteration.
          double theta = std::asin(std::sqrt(q / qfac));
          for (int it = 0; it < 60 && qcorr != 0; ++it) {
            const double s2 = std::sin(2 * theta);
            theta = std::asin(std::sqrt((q + qcorr * qfac * s2 * s2) / qfac));
          }
          const double two_theta = 2 * theta * 180 / kPi;
          if (!(two_theta < 150) || p.reflection_count == limit) continue;
          lattice::Reflection& r =
              p.reflection_storage[static_cast<std::size_t>(p.reflection_count++)];
          r.hkl = {static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
          r.two_theta_obs = static_cast<float>(two_theta + zero);
          r.sigma_two_theta = 0.01f;
          r.q_factor = static_cast<float>(qfac);
        }
    p.cards_with_angle = p.reflection_count;
    return p;
  }
};

// A cubic cell whose one reflection's Q underflows to exactly 0 with a finite weight, so that
// g11 refines to exactly 0 and the reciprocal tensor cannot be inverted.
inline lattice::Problem singular_reciprocal_tensor() {
  lattice::Problem p;
  p.settings = settings(9, 0);
  p.reflection_count = p.cards_with_angle = 1;
  p.reflection_storage[0] = {{1, 0, 0}, 1.0e-30f, 1.0e30f, p.q_factor()};
  return p;
}

// One reduced cell of each system; tied and zero-fixed elements follow the system's rules.
struct SystemCase {
  std::int32_t ISYM;
  Tensor g;
  std::int32_t free_elements;  // tensor elements refined freely
};
inline const SystemCase kSystems[] = {
    {1, {0.021, 0.034, 0.015, 0.0021, -0.0013, 0.0017}, 6},
    {2, {0.021, 0.034, 0.015, 0.0031, 0, 0}, 4},
    {3, {0.021, 0.034, 0.015, 0, -0.0042, 0}, 4},
    {4, {0.021, 0.034, 0.015, 0, 0, 0.0027}, 4},
    {5, {0.021, 0.034, 0.015, 0, 0, 0}, 3},
    {6, {0.025, 0.025, 0.011, 0, 0, 0}, 2},
    {7, {0.028, 0.028, 0.013, 0.014, 0, 0}, 2},
    {8, {0.019, 0.019, 0.019, 0.0041, 0.0041, 0.0041}, 2},
    {9, {0.023, 0.023, 0.023, 0, 0, 0}, 1},
};

}  // namespace latfit::fixtures
