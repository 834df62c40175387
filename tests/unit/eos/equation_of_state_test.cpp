/*
 * Checks the pressure models against their definitions by central differences. The bulk modulus
 * and its pressure derivative are rebuilt at V₀ from pressures alone, so an error in the analytic
 * derivatives cannot hide there. Those derivatives are then compared at a compressed volume, where
 * the terms that vanish at V₀ count.
 */
#include "eos/equation_of_state.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace latfit::eos {
namespace {

constexpr EosModel kModels[] = {EosModel::birch_murnaghan_2, EosModel::birch_murnaghan_3,
                                EosModel::vinet, EosModel::murnaghan};

// Every model has P(V₀) = 0, K = −V dP/dV = K₀ and dK/dP = K′ at V₀, by finite differences of
// the pressure alone; and its derivatives agree with finite differences.
TEST(EquationOfState, BulkModulusAndItsDerivativeAtV0) {
  const EosParameters e{210.0, 80.0, 5.5};
  for (const EosModel m : kModels) {
    const double kp = m == EosModel::birch_murnaghan_2 ? 4.0 : 5.5;
    const auto p = [&](double v) { return eos_pressure(m, e, v).pressure; };
    const auto k = [&](double v, double h) { return -v * (p(v + h) - p(v - h)) / (2 * h); };
    EXPECT_NEAR(p(e.v0), 0.0, 1e-12) << model_name(m);
    EXPECT_NEAR(k(e.v0, 1e-3), e.k0, 1e-5) << model_name(m);
    // The outer step is much wider than the inner 1e-4, because k is itself a difference and its
    // rounding error is divided by this step again.
    const double h = 0.05;  // dK/dP = (dK/dV)/(dP/dV)
    const double dk = (k(e.v0 + h, 1e-4) - k(e.v0 - h, 1e-4)) / (2 * h);
    EXPECT_NEAR(dk / ((p(e.v0 + h) - p(e.v0 - h)) / (2 * h)), kp, 1e-4) << model_name(m);

    const double v = 190.0;
    const PressureWithDerivatives d = eos_pressure(m, e, v);
    EXPECT_NEAR(d.by_volume, (p(v + 1e-5) - p(v - 1e-5)) / 2e-5, 1e-7);
    for (int i = 0; i < 3; ++i) {
      EosParameters up = e, down = e;
      double* u[3] = {&up.v0, &up.k0, &up.k_prime};
      double* w[3] = {&down.v0, &down.k0, &down.k_prime};
      *u[i] += 1e-5;
      *w[i] -= 1e-5;
      const double fd =
          (eos_pressure(m, up, v).pressure - eos_pressure(m, down, v).pressure) / 2e-5;
      // The tolerance is relative for derivatives above 1 and absolute below.
      EXPECT_NEAR(d.by_parameter[i], fd, 1e-7 * std::fmax(1.0, std::fabs(fd))) << i;
    }
  }
  // The second order ignores K′, so this derivative is exactly zero.
  EXPECT_EQ(eos_pressure(EosModel::birch_murnaghan_2, e, 190.0).by_parameter[2], 0.0);
}

}  // namespace
}  // namespace latfit::eos
