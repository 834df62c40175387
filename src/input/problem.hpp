// What the data file gives the run: the control values and the reflection table.
#pragma once

#include <array>
#include <cstdint>

namespace latfit {

inline constexpr std::int32_t MAXREF = 200;  // reflection capacity

struct Control {
  std::array<char, 80> TITLE{};
  std::int32_t ICORR = 0;  // < 0 Q correction, > 0 2-theta zero with ICORR cycles, 0 none
  std::int32_t ISYM = 0;   // crystal system 1..9
  float WAVEL = 0.0f;      // Angstrom
  float SWAVEL = 0.0f;     // e.s.d. of the wavelength, Angstrom
  float ZERO2T = 0.0f;     // 2-theta zero correction, degrees; refined when ICORR > 0
  std::int32_t NCYC = 1;   // refinement cycles allowed
  float QFAC0 = 0.0f;      // 4 / WAVEL**2
};

// Reflections 1 .. NREF in card order; the accessors take 1-based indices.
struct Reflections {
  std::array<std::array<float, 3>, MAXREF> HKL{};  // h, k, l as read (reals)
  std::array<float, MAXREF> TTOBS{};               // observed 2-theta, degrees
  std::array<float, MAXREF> SIGTT{};               // e.s.d. of 2-theta, degrees
  std::array<float, MAXREF> QFAC{};                // 4 / lambda**2 of the reflection
  std::int32_t NREF = 0;

  float hkl(int j, int i) const { return HKL[i - 1][j - 1]; }
  float ttobs(int i) const { return TTOBS[i - 1]; }
  float sigtt(int i) const { return SIGTT[i - 1]; }
  float qfac(int i) const { return QFAC[i - 1]; }
};

}  // namespace latfit
