// Synthetic peak problems for the measured-variable tests: lines of a known cell, their
// values computed here from Bragg's law and the textbook corrections, not by the model.
#pragma once

#include <array>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "measured/peak_problem.hpp"

namespace latfit::measured::testing {

inline constexpr double kDegrees = 180.0 / std::numbers::pi;
inline constexpr double kSiliconA = 5.4311946;

// Q = 1/d² of a cubic cell.
inline double cubic_q(double a, const std::array<double, 3>& hkl) {
  return (hkl[0] * hkl[0] + hkl[1] * hkl[1] + hkl[2] * hkl[2]) / (a * a);
}

// Q of a hexagonal cell: 4/3 (h² + hk + k²)/a² + l²/c².
inline double hexagonal_q(double a, double c, const std::array<double, 3>& hkl) {
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  return 4.0 / 3.0 * (h * h + h * k + k * k) / (a * a) + l * l / (c * c);
}

// 2θ (degrees) of a line in Bragg–Brentano geometry: 2 asin(λ/2d) + zero − (2s/R) cos θ.
inline double bragg_brentano(double q, double wavelength, double zero, double displacement,
                             double radius) {
  const double theta = std::asin(0.5 * wavelength * std::sqrt(q));
  return kDegrees * (2.0 * theta - 2.0 * displacement * std::cos(theta) / radius) + zero;
}

// The distinct cubic lines h ≥ k ≥ l ≥ 0 of a primitive cell whose Bragg angle lies in
// (low, high) degrees, in the order of h² + k² + l² (one h k l per value of it).
inline std::vector<std::array<double, 3>> cubic_lines(double a, double wavelength, double low,
                                                      double high, bool face_centred = false) {
  std::vector<std::array<double, 3>> out;
  std::vector<bool> seen(400, false);
  for (int n = 1; n < 400; ++n)
    for (int h = 0; h * h <= n && !seen[static_cast<std::size_t>(n)]; ++h)
      for (int k = 0; k <= h && !seen[static_cast<std::size_t>(n)]; ++k)
        for (int l = 0; l <= k; ++l) {
          if (h * h + k * k + l * l != n) continue;
          const bool same_parity = h % 2 == k % 2 && k % 2 == l % 2;
          if (face_centred && !same_parity) continue;
          const std::array<double, 3> hkl = {double(h), double(k), double(l)};
          const double s = 0.5 * wavelength * std::sqrt(cubic_q(a, hkl));
          if (s >= 1.0) continue;
          const double two_theta = 2.0 * kDegrees * std::asin(s);
          if (two_theta > low && two_theta < high) out.push_back(hkl);
          seen[static_cast<std::size_t>(n)] = true;
          break;
        }
  return out;
}

// Gaussian noise of a fixed seed.
class Noise {
 public:
  explicit Noise(unsigned seed) : engine_(seed) {}
  double operator()(double sigma) { return sigma * normal_(engine_); }

 private:
  std::mt19937_64 engine_;
  std::normal_distribution<double> normal_{0.0, 1.0};
};

inline Peak peak(const std::array<double, 3>& hkl, double observed, double sigma,
                 std::size_t line) {
  Peak p;
  p.hkl = hkl;
  p.observed = observed;
  p.sigma = sigma;
  p.line = line;
  return p;
}

}  // namespace latfit::measured::testing
