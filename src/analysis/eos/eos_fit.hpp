// An equation of state fitted to (V, P) rows with P the dependent variable, P(V).
//
// Weighted: by 1/σ²_eff with σ²_eff = σ²(P) + (∂P/∂V)² σ²(V), the effective variance, ∂P/∂V
// taken at the current parameters; fit and weights are iterated until the parameters no longer
// change (to 1 part in 10¹²). Unweighted: every row alike. The parameters' covariance is that of
// the least squares (strain/least_squares.hpp: scaled by χ²/ν when ν > 0).
// With a critical pressure P_c the model is P − P_c = EoS(V), and rows at P_c are kept.
// V₀ may be held at a given value. The 2nd-order Birch–Murnaghan holds K′ = 4.
//
// The axes' linearised equations of state fit a³ (b³, c³) in place of V, with σ(a³) = 3a²σ(a):
// V₀ is then a₀³ and the linear modulus is M₀ = 3K₀ (M′ = 3K′).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "eos/equation_of_state.hpp"
#include "eos/f_test.hpp"
#include "strain/least_squares.hpp"
#include "strain/strain_series.hpp"

namespace latfit::eos {

struct EosRow {
  double volume = 0.0;       // Å³ (or a³ for an axis)
  double volume_su = 0.0;    // 0 without one
  double pressure = 0.0;     // GPa
  double pressure_su = 0.0;  // 0 without one
};

struct EosOptions {
  EosModel model = EosModel::birch_murnaghan_3;
  double critical_pressure = 0.0;
  std::optional<double> fixed_v0;
  bool weighted = true;  // needs an s.u. of P or V on every row; else the fit is unweighted
};

struct EosValue {
  double value = 0.0;
  std::optional<double> su;  // empty for a held value (V₀ given, K′ = 4 of the 2nd order)
};

struct EosFit {
  EosModel model = EosModel::birch_murnaghan_3;
  EosValue v0, k0, k_prime;
  // Correlations among V₀ K₀ K′; a held parameter has a zero row and column (1 on the diagonal).
  std::array<std::array<double, 3>, 3> correlation{};
  strain::FitResult fit;  // over the free parameters, in the order V₀ K₀ K′
  bool weighted = false;
  int weight_iterations = 0;
  double critical_pressure = 0.0;
};

struct EosOutcome {
  std::optional<EosFit> fit;
  std::string error;
};

EosOutcome fit_equation_of_state(std::span<const EosRow> rows, const EosOptions& options);

// The F-test of the 3rd-order Birch–Murnaghan against the 2nd; empty unless both fits have the
// same rows and the 3rd order has degrees of freedom left.
std::optional<FTest> third_against_second_order(const EosFit& second, const EosFit& third);

// Rows of an axis (length, its s.u., P, its s.u.) as rows of its cube.
EosRow axis_row(double length, double length_su, double pressure, double pressure_su);

// The rows of a series: its volumes with their s.u.s, or the cubes of one edge (0 a, 1 b, 2 c),
// against the pressures and their s.u.s (one a row; zeros without s.u.s). Empty when the
// lengths differ.
std::vector<EosRow> volume_rows(const strain::StrainSeries& series,
                                std::span<const double> pressure,
                                std::span<const double> pressure_su);
std::vector<EosRow> axis_rows(std::span<const strain::CellWithCovariance> cells, int axis,
                              std::span<const double> pressure,
                              std::span<const double> pressure_su);

}  // namespace latfit::eos
