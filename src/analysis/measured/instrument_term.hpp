// The instrument's systematic terms the measured-variable refinement can refine.
//
// The model in 2θ (degrees; k = 180/π, θ the Bragg angle of the line):
//   2θ_obs = 2θ(Q', λ) + zero − k·(2s/R)·cos θ − k·τ·sin 2θ
//   Q'     = Q + c·(4/λ²)·sin²2θ₀ = Q + 4cQ·(1 − λ²Q/4)   (θ₀ the angle of Q alone)
// with s the specimen displacement (mm), R the goniometer radius (mm), τ = 1/(2μR) the
// transparency (radians) and c the Q correction; a positive s moves peaks to lower angles.
// Energy-dispersive: E = hc·√Q / (2 sin(2θ_det/2)) + e₀. Time of flight (the GSAS
// convention): t = DIFC·d + DIFA·d² + TZERO with d = 1/√Q.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "measured/axis.hpp"

namespace latfit::measured {

enum class Term : std::size_t {
  zero,            // degrees
  displacement,    // mm
  transparency,    // radians
  q_correction,    // dimensionless
  energy_zero,     // keV
  tzero,           // µs
  difa,            // µs/Å²
  detector_angle,  // degrees
  wavelength,      // Å; every line's wavelength scales with it
  difc,            // µs/Å
};
inline constexpr std::size_t kTermCount = 10;

inline constexpr double kHc = 12.398419843320026;  // keV·Å

// "zero", "displacement", ..., "q-correction", "energy-zero", "detector-angle": as typed.
std::string_view term_name(Term term);
std::string_view term_unit(Term term);
std::optional<Term> parse_term(std::string_view name);
// The axis whose model holds the term.
Axis term_axis(Term term);
// Detector angle, wavelength and DIFC scale every d with the cell: only a standard parts them.
bool scales_with_cell(Term term);

}  // namespace latfit::measured
