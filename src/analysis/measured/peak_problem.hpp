// A problem of measured peaks: indexed lines, each with what the instrument measured on one
// axis, and the instrument's settings. Unlike the card deck's Problem it holds any number of
// lines, in double.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "measured/axis.hpp"

namespace latfit::measured {

enum class Phase { sample, standard };

struct Peak {
  std::array<double, 3> hkl{};
  double observed = 0.0;             // on the problem's axis, in its unit
  std::optional<double> sigma;       // same unit; empty: the problem's default σ
  std::optional<double> wavelength;  // Å; empty: the problem's default wavelength
  std::string wavelength_name;       // the emission line it was named by, if any ("CuKa2")
  Phase phase = Phase::sample;
  bool use = true;  // false: kept and listed, left out of the fit
  std::optional<double> intensity;
  std::string label;
  std::size_t line = 0;  // the source line (card number or CSV line), from 1
};

struct PeakProblem {
  std::string title;
  int system = 0;  // the card code 1..9 (1 triclinic ... 9 cubic)
  Axis axis = Axis::two_theta;
  std::optional<double> wavelength;      // default, Å
  std::optional<double> radius;          // goniometer radius, mm
  std::optional<double> detector_angle;  // 2θ of an energy-dispersive detector, degrees
  std::optional<double> difc;            // µs/Å
  std::optional<double> difa;            // µs/Å²
  std::optional<double> tzero;           // µs
  std::optional<double> temperature;     // K
  std::optional<double> pressure;        // GPa
  std::optional<double> sigma;           // default σ of the lines, in the axis unit
  double zero = 0.0;  // starting 2θ zero (degrees): held there unless the zero is refined
  std::vector<Peak> peaks;
};

}  // namespace latfit::measured
