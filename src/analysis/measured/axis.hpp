// The variable an instrument measured, in which the refinement minimises its residuals.
#pragma once

#include <optional>
#include <string_view>

namespace latfit::measured {

enum class Axis {
  two_theta,  // angle-dispersive, degrees
  d,          // d-spacing, Å
  q,          // Q = 1/d², Å⁻²
  energy,     // energy-dispersive at a fixed detector angle, keV
  tof,        // time of flight, µs
};

// "two_theta", "d", "q", "energy", "tof": the peak list's column names.
std::string_view axis_name(Axis axis);
std::string_view axis_unit(Axis axis);  // "deg", "A", "A^-2", "keV", "us"
// The column name, case-insensitive; empty for any other text.
std::optional<Axis> parse_axis(std::string_view name);

}  // namespace latfit::measured
