// An internal standard: a phase of known cell mixed with the sample. Its lines are calculated
// from that cell, held fixed, so the instrument terms the two phases share are calibrated.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace latfit::measured {

struct Standard {
  std::string name;  // "si-640c", or empty for a cell the user gave
  int system = 9;    // card code 1..9 of the standard's crystal system
  // a b c (Å) α β γ (degrees), complete: tied and fixed values filled in.
  std::array<double, 6> cell{};
  // Standard uncertainties of the parameters the system leaves free, same order and units;
  // those of tied and fixed parameters are not read (cubic: only a's).
  std::array<double, 6> uncertainty{};
  std::optional<double> certificate_temperature;  // K
  std::string source;
};

// "si-640c" (case-insensitive): NIST SRM 640c silicon, a = 5.4311946 Å with the standard
// uncertainty u = 0.0000046 Å (the certificate's ±0.0000092 Å is the expanded one, k = 2),
// at 22.5 °C.
std::optional<Standard> named_standard(std::string_view name);

// A standard of a given cell: either all six of a b c α β γ, or the parameters the system
// leaves free in the order a b c α β γ (cubic a; tetragonal, hexagonal a c; rhombohedral a α;
// orthorhombic a b c; monoclinic a b c and the unique axis's angle; triclinic all six),
// the rest filled in by the system. Empty when the count fits neither or a value is not
// positive.
std::optional<Standard> standard_from_cell(int system, std::span<const double> given);

// The standard's reciprocal tensor g11 g22 g33 g12 g13 g23 (Å⁻²), and its derivatives with
// respect to the six cell parameters, a tied parameter's derivative including those of the
// parameters tied to it (cubic: ∂/∂a moves b and c too); angles per degree.
struct StandardTensor {
  std::array<double, 6> tensor{};
  std::array<std::array<double, 6>, 6> d_tensor_d_cell{};  // [parameter][element]
};
StandardTensor standard_tensor(const Standard& standard);

}  // namespace latfit::measured
