// One line's calculated value on its axis from its Q = 1/d², with the analytic derivatives
// the refinement needs (the model is written out in instrument_term.hpp).
#pragma once

#include <array>

#include "measured/axis.hpp"
#include "measured/instrument_term.hpp"

namespace latfit::measured {

struct Instrument {
  std::array<double, kTermCount> value{};  // indexed by Term, in its unit
  double radius = 0.0;                     // mm; 0: unknown (then no displacement)
};

struct LineValue {
  double calculated = 0.0;  // on the axis; NaN where the model has no value (sin θ > 1)
  double d_calculated_d_q = 0.0;
  std::array<double, kTermCount> d_calculated_d_term{};
};

// `wavelength` is the line's (Å) at the instrument's current wavelength value, and
// `wavelength_ratio` its ratio to that value (1 for a line at the default), which carries
// d/dλ of the line to the refined wavelength.
LineValue line_value(Axis axis, double q, double wavelength, double wavelength_ratio,
                     const Instrument& instrument);

// The Q of an observed value with every systematic term but the zero, the energy zero and
// the TOF constants left out: the linear fit's starting point. NaN where there is none.
double starting_q(Axis axis, double observed, double wavelength, const Instrument& instrument);

}  // namespace latfit::measured
