/*
 * Maps each axis to its column name and unit, and a column name back to its axis, through one
 * constant table.
 */
#include "measured/axis.hpp"

#include <array>

#include "measured/text_match.hpp"

namespace latfit::measured {

namespace {

struct AxisNames {
  Axis axis;
  std::string_view name;
  std::string_view unit;
};

// Entries follow the order of the Axis enumerators, because axis_name and axis_unit index by the
// enumerator's value.
constexpr std::array<AxisNames, 5> kAxes = {{
    {Axis::two_theta, "two_theta", "deg"},
    {Axis::d, "d", "A"},
    {Axis::q, "q", "A^-2"},
    {Axis::energy, "energy", "keV"},
    {Axis::tof, "tof", "us"},
}};

}  // namespace

std::string_view axis_name(Axis axis) {
  return kAxes[static_cast<std::size_t>(axis)].name;
}
std::string_view axis_unit(Axis axis) {
  return kAxes[static_cast<std::size_t>(axis)].unit;
}

std::optional<Axis> parse_axis(std::string_view name) {
  for (const AxisNames& a : kAxes)
    if (equal_ignoring_case(a.name, name)) return a.axis;
  return std::nullopt;
}

}  // namespace latfit::measured
