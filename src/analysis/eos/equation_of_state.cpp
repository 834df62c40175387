/*
 * Evaluates a pressure together with its partial derivatives by automatic differentiation. The
 * formulas are written once over dual numbers; eos_pressure gives each input its own derivative
 * slot and unpacks the result.
 */
#include "eos/equation_of_state.hpp"

#include "strain/dual.hpp"

namespace latfit::eos {

namespace {

using D = strain::Dual<4>;  // V₀, K₀, K′, V

// At v equal to v0 the pressure is zero in each model.
D pressure_of(EosModel model, const D& v0, const D& k0, const D& kp, const D& v) {
  switch (model) {
    case EosModel::birch_murnaghan_2:
    case EosModel::birch_murnaghan_3: {
      const D f = 0.5 * (pow(v0 / v, 2.0 / 3.0) - 1.0);
      // The constant 4 replaces kp, so the 2nd order's derivative with respect to K′ is zero
      // whatever value is passed.
      const D k = model == EosModel::birch_murnaghan_2 ? D(4.0) : kp;
      return 3.0 * k0 * f * pow(1.0 + 2.0 * f, 2.5) * (1.0 + 1.5 * (k - 4.0) * f);
    }
    case EosModel::vinet: {
      const D eta = pow(v / v0, 1.0 / 3.0);
      return 3.0 * k0 * (1.0 - eta) / (eta * eta) * exp(1.5 * (kp - 1.0) * (1.0 - eta));
    }
    case EosModel::murnaghan:
      return k0 / kp * (pow(v0 / v, kp) - 1.0);
  }
  return D(0.0);
}

}  // namespace

std::string_view model_name(EosModel model) {
  switch (model) {
    case EosModel::birch_murnaghan_2:
      return "Birch-Murnaghan 2nd order";
    case EosModel::birch_murnaghan_3:
      return "Birch-Murnaghan 3rd order";
    case EosModel::vinet:
      return "Vinet";
    case EosModel::murnaghan:
      return "Murnaghan";
  }
  return "";
}

int model_parameter_count(EosModel model) {
  return model == EosModel::birch_murnaghan_2 ? 2 : 3;
}

PressureWithDerivatives eos_pressure(EosModel model, const EosParameters& parameters,
                                     double volume) {
  // The slot numbers must agree with the order in which by_parameter and by_volume are read back
  // below.
  const D p = pressure_of(model, D::variable(parameters.v0, 0), D::variable(parameters.k0, 1),
                          D::variable(parameters.k_prime, 2), D::variable(volume, 3));
  PressureWithDerivatives r;
  r.pressure = p.value;
  r.by_parameter = {p.derivative[0], p.derivative[1], p.derivative[2]};
  r.by_volume = p.derivative[3];
  return r;
}

}  // namespace latfit::eos
