// A parameter of a series against x (temperature, pressure, time): weighted least squares of
// p(x) = c0 + c1 x (+ c2 x²) with weights 1/σ², in double. The points are taken one at a time
// into the normal equations, so a series of any length is fitted in constant memory; x and p
// are taken about the first point, which keeps the sums well conditioned.
//
// The coefficients' covariance is (XᵀWX)⁻¹, scaled by χ²/ν when ν = n − m > 0 (the scatter
// about the fit then sets the s.u.s, not only the points' own σ). At the unweighted mean x̄ of
// the points used, the expansion coefficient α = (1/p)·dp/dx, with dp/dx = c1 + 2 c2 x̄; its
// s.u. is gᵀ C g with g = ∂α/∂c (x̄ taken as exact).
#pragma once

#include <array>
#include <cstddef>
#include <optional>

namespace latfit::analysis {

enum class SeriesModel { linear, quadratic };

struct SeriesFit {
  SeriesModel model = SeriesModel::linear;
  std::size_t points = 0;
  int degrees_of_freedom = 0;           // points − coefficients
  double chi_square = 0.0;              // Σ w (p − fit)²
  bool scaled = false;                  // the covariance is scaled by χ²/ν
  std::array<double, 3> coefficient{};  // c0, c1, c2 (c2 = 0 for a line)
  std::array<std::array<double, 3>, 3> covariance{};
  double mean_x = 0.0;
  double value_at_mean = 0.0;  // p(x̄)
  double slope = 0.0;          // dp/dx at x̄
  double slope_su = 0.0;
  double expansion = 0.0;  // (1/p)·dp/dx at x̄
  double expansion_su = 0.0;

  double coefficient_su(std::size_t k) const;
};

class SeriesFitter {
 public:
  explicit SeriesFitter(SeriesModel model) : model_(model) {}

  // A point with its s.u.; one without a positive finite s.u. or with a value that is not
  // finite is left out.
  void add(double x, double value, double su);
  std::size_t points() const { return points_; }

  // Empty with fewer points than coefficients or normal equations that are singular.
  std::optional<SeriesFit> fit() const;

 private:
  SeriesModel model_;
  std::size_t points_ = 0;
  double x0_ = 0.0, p0_ = 0.0;
  double sum_x_ = 0.0;                 // of x − x0, for the unweighted mean
  std::array<double, 5> sum_w_x_{};    // Σ w u^k, k = 0..4 (u = x − x0)
  std::array<double, 3> sum_w_x_y_{};  // Σ w u^k y (y = p − p0)
  double sum_w_y_y_ = 0.0;
};

}  // namespace latfit::analysis
