// Regression diagnostics of the weighted least squares on the reciprocal tensor, per
// reflection, in double precision and in the linear model at the final solution: leverage,
// standardized and externally studentized residuals, Cook's distance, and what leaving the
// reflection out does to the direct cell.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "analysis/free_parameters.hpp"

namespace latfit::analysis {

// ICORR < 0: the Q correction, its column qfac·sin²(2θ); ICORR > 0: the 2θ zero, its column
// qfac·sin(2θ) at the final zero; ICORR = 0: no correction parameter.
enum class Correction { none, q_correction, zero_shift };

// One reflection as the run leaves it. `q_obs` at the final zero; `q_calc` includes the
// correction term for the Q correction, not for the zero (its shift is already in q_obs).
struct Observation {
  std::array<double, 3> hkl{};
  double weight = 0;             // 1 / variance of q_obs
  double q_obs = 0;              // 1/Angstrom²
  double q_calc = 0;             // 1/Angstrom²
  double correction_column = 0;  // ∂Q/∂x7; ignored without a correction
};

struct FitState {
  int isym = 0;  // 1..9
  Correction correction = Correction::none;
  std::array<double, 6> reciprocal_tensor{};  // refined g11 g22 g33 g12 g13 g23
};

struct DiagnosticsLimits {
  double leverage_factor = 2;  // a leverage above factor · p / n is flagged
  double rstudent_limit = 2;   // |Rstudent| above this is flagged
};

struct ReflectionDiagnostics {
  double leverage = 0;  // h_ii; NaN when the design is unusable
  // Each holds a finite value or nothing: nothing when the value is undefined (the
  // reflection fixes a parameter, too few degrees of freedom, s not positive, a non-finite
  // input, or a leave-one-out variance that is not positive).
  std::optional<double> standardized_residual;  // r / (s √(1 - h)), needs n - p ≥ 1
  std::optional<double> rstudent;               // r / (s_(i) √(1 - h)), needs n - p ≥ 2
  std::optional<double> cooks_distance;         // r² h / (p s² (1 - h)²), needs n - p ≥ 2
  // Without the reflection minus with all, one value per entry of
  // Diagnostics::cell_parameters (Angstrom, degrees, Angstrom³); empty when undefined.
  std::vector<double> deletion_shift;
  bool high_leverage = false;    // leverage > leverage_factor · p / n
  bool large_residual = false;   // |rstudent| > rstudent_limit
  bool fixes_parameter = false;  // leverage 1 (within 1e-9): this reflection alone fixes one
};

enum class DiagnosticsStatus {
  ok,
  invalid_system,   // ISYM outside 1..9
  too_few,          // fewer reflections than parameters
  non_finite,       // a non-finite or negative weight, or a non-finite design entry
  singular_design,  // the design does not fix every parameter
};

struct Diagnostics {
  DiagnosticsStatus status = DiagnosticsStatus::ok;
  int observations = 0;  // n
  int parameters = 0;    // p: free tensor elements plus the correction when refined
  double leverage_limit = 0;
  double error_of_fit = 0;  // s of the double-precision least squares; NaN without dof
  // That least squares' tensor, and its Q by reflection with the correction's term (for the
  // zero, the first-order effect of its remaining step). Empty unless the status is ok.
  std::array<double, 6> reciprocal_tensor{};
  std::vector<double> q_fit;
  std::vector<CellParameter> cell_parameters;  // free ones, then the volume
  std::vector<ReflectionDiagnostics> reflections;
};

// The design rows are √w_i ∂Q_i/∂p over the free elements folded as the system ties them,
// then the correction column; the residuals r_i = √w_i (q_obs - q_fit) are those of the
// least squares in double at the final zero (q_calc is not used). Leave-one-out
// figures use the exact identities of the linear model (s_(i)² = ((n-p) s² - r²/(1-h)) /
// (n-p-1), Δβ = -(XᵀX)⁻¹ x_i r_i / (1 - h)); the deletion shift recomputes the direct cell
// exactly from the tensor plus the unfolded Δβ. Unusable input gives a status other than ok,
// NaN leverages and nothing else, never a failure.
Diagnostics diagnose(const FitState& fit, const std::vector<Observation>& observations,
                     const DiagnosticsLimits& limits = {});

}  // namespace latfit::analysis
