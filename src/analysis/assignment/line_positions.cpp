/*
 * Turns each line's Q into a d-spacing, scales it, and places it in the measured variable, then
 * sorts the result so that callers can search it by bisection.
 */
#include "assignment/line_positions.hpp"

#include <algorithm>  // for sort
#include <cmath>      // for asin, sqrt
#include <numbers>

namespace latfit::assignment {

std::vector<LinePosition> line_positions(std::span<const Line> lines,
                                         const Measurement& measurement, double scale,
                                         double zero) {
  std::vector<LinePosition> out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const double d = scale / std::sqrt(lines[i].q);
    if (measurement.variable == Variable::d_spacing) {
      out.push_back({i, 0, d});
      continue;
    }
    for (std::size_t w = 0; w < measurement.wavelengths.size(); ++w) {
      const double s = measurement.wavelengths[w] / (2 * d);
      // Bragg's law has no solution for s above 1: at λ = 1.5 Å a line of d = 0.7 Å gives 1.07 and
      // is left out.
      if (!(s <= 1)) continue;
      out.push_back({i, w, 2 * std::asin(s) * (180 / std::numbers::pi) + zero});
    }
  }
  std::sort(out.begin(), out.end(), [](const LinePosition& x, const LinePosition& y) {
    if (x.position != y.position) return x.position < y.position;
    return x.line != y.line ? x.line < y.line : x.wavelength < y.wavelength;
  });
  return out;
}

}  // namespace latfit::assignment
