// Fits of each principal strain of a series against x, and of the volume.
//
// Polynomial fits ε_i(x) = c0 + c1 x (+ c2 x²):
//  - unweighted: ordinary least squares over every row, the reference's zero strain among
//    them, with the covariance scaled by s² = RSS/ν: the standard unweighted results;
//  - weighted: generalised least squares with the propagated covariance of the rows'
//    principal strains, the cross-row terms from the shared reference included. The reference
//    row's strain is zero without error, so the fit passes through it: c0 = −c1 x_r − c2 x_r²,
//    and (c1, c2) are fitted to the other rows. ν = n − m as unweighted.
// The rate at x is dε/dx = c1 + 2 c2 x. With x a temperature (K) it is the expansivity
// α = dε/dT in MK⁻¹ (×10⁶); with x a pressure (GPa) the compressibility K = −dε/dP in TPa⁻¹
// (×10³).
//
// The empirical pressure form ε = ε0 + λ (P − P_c)^ν by Levenberg–Marquardt from the best of a
// grid of ν: unweighted over every row, with the parameters (ε0, λ, ν); weighted through the
// reference row, ε0 = −λ (P_r − P_c)^ν, with the parameters (λ, ν). K = −λ ν (P − P_c)^(ν−1)
// ×10³, which has no value at P = P_c. The polynomials' parameters are (c0, c1[, c2]).
//
// The volume V(x) likewise (weights 1/σ²(V), the rows independent), with the volume rate
// (1/V_r)·dV/dx, V_r the reference row's volume taken as exact: α_V (MK⁻¹) or
// β_V = −(1/V_r)·dV/dP (TPa⁻¹).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "strain/least_squares.hpp"
#include "strain/strain_series.hpp"
#include "strain/x_kind.hpp"

namespace latfit::strain {

enum class Polynomial { linear, quadratic };
enum class Weighting { propagated, none };

struct Rate {
  std::optional<double> value;  // empty where it has none (at P_c)
  double su = 0.0;
};

struct CurveFit {
  FitResult fit;             // the coefficients, in the order of the model's formula
  std::vector<Rate> at_row;  // the expansivity or compressibility at each row's x
  double mean_x = 0.0;       // the unweighted mean of the rows' x
  Rate at_mean;
};

struct PrincipalFit {
  XKind kind = XKind::temperature;
  bool weighted = false;
  std::array<CurveFit, 3> axis;
};

template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;
};

// Weighted needs the series' covariance; without one the fit is unweighted.
Outcome<PrincipalFit> fit_principal_strains(const StrainSeries& series, std::span<const double> x,
                                            XKind kind, Polynomial model, Weighting weighting);

// x in GPa, every row at or above `critical_pressure`.
Outcome<PrincipalFit> fit_empirical_pressure(const StrainSeries& series,
                                             std::span<const double> pressure,
                                             double critical_pressure, Weighting weighting);

Outcome<CurveFit> fit_volume(const StrainSeries& series, std::span<const double> x, XKind kind,
                             Polynomial model, Weighting weighting);

}  // namespace latfit::strain
