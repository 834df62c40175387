// Where the calculated lines fall in the measured variable: 2θ for one or several
// wavelengths (Kα1 and Kα2 lines of the same h k l), or d.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "assignment/reflection_lines.hpp"

namespace latfit::assignment {

enum class Variable { two_theta, d_spacing };

// What the peaks were measured in: 2θ (degrees) with its wavelengths (Å), or d (Å).
struct Measurement {
  Variable variable = Variable::two_theta;
  std::vector<double> wavelengths;  // the first is the line the cell is refined on
};

struct LinePosition {
  std::size_t line = 0;        // into the lines
  std::size_t wavelength = 0;  // into Measurement::wavelengths; 0 for d
  double position = 0;         // 2θ in degrees, or d in Å
};

// Each line at each wavelength, ordered by position (then line, then wavelength). A trial
// cell scaled by `scale` (every edge times it, so d times it and Q over its square) and a
// zero error: 2θ = 2 asin(λ / 2d) + zero, the zero of the refinement (2θ true = 2θ obs -
// zero). A line beyond 2θ = 180° at a wavelength is left out; d ignores the zero.
std::vector<LinePosition> line_positions(std::span<const Line> lines,
                                         const Measurement& measurement, double scale = 1,
                                         double zero = 0);

}  // namespace latfit::assignment
