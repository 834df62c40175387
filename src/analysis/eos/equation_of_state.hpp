// Isothermal equations of state P(V), P in GPa and V in Å³ (any volume unit: only V/V₀ enters),
// with f = [(V₀/V)^(2/3) − 1]/2 the Eulerian finite strain and η = (V/V₀)^(1/3):
//   Birch–Murnaghan 3rd order  P = 3K₀ f (1 + 2f)^(5/2) [1 + (3/2)(K′ − 4) f]
//   Birch–Murnaghan 2nd order  the same with K′ = 4
//   Vinet                      P = 3K₀ (1 − η) η⁻² exp[(3/2)(K′ − 1)(1 − η)]
//   Murnaghan                  P = (K₀/K′) [(V₀/V)^K′ − 1]
// With a critical pressure P_c the model is P − P_c = EoS(V), V₀ the volume at P_c.
#pragma once

#include <array>
#include <string_view>

namespace latfit::eos {

enum class EosModel { birch_murnaghan_2, birch_murnaghan_3, vinet, murnaghan };

std::string_view model_name(EosModel model);
// How many of V₀ K₀ K′ the model has: 2 for the 2nd order Birch–Murnaghan, else 3.
int model_parameter_count(EosModel model);

struct EosParameters {
  double v0 = 0.0, k0 = 0.0, k_prime = 4.0;
};

struct PressureWithDerivatives {
  double pressure = 0.0;                 // EoS(V), without P_c
  std::array<double, 3> by_parameter{};  // ∂P/∂V₀, ∂P/∂K₀, ∂P/∂K′
  double by_volume = 0.0;                // ∂P/∂V
};

PressureWithDerivatives eos_pressure(EosModel model, const EosParameters& parameters,
                                     double volume);

}  // namespace latfit::eos
