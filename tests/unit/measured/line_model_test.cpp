// The model's analytic derivatives against central differences, on every axis with every
// term away from zero.
#include "measured/line_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace latfit::measured {
namespace {

// Term values are indexed by the enumerator itself, so the derivative loop below can step each one
// by its number.
Instrument busy_instrument() {
  Instrument in;
  auto set = [&in](Term t, double v) { in.value[static_cast<std::size_t>(t)] = v; };
  set(Term::zero, 0.03);
  set(Term::displacement, 0.12);
  set(Term::transparency, 4e-4);
  set(Term::q_correction, 2e-4);
  set(Term::energy_zero, 0.05);
  set(Term::tzero, 4.0);
  set(Term::difa, -3.0);
  set(Term::detector_angle, 9.5);
  set(Term::wavelength, 1.5405929);
  set(Term::difc, 10000.0);
  // The radius is a field and not a Term, so it stays constant while the terms are stepped.
  in.radius = 240.0;
  return in;
}

// The error of the symmetric difference falls with h². The function is a plain pointer, so the
// lambdas passed in cannot capture and get their state through the context.
double central(double (*f)(double, void*), double x, double h, void* context) {
  return (f(x + h, context) - f(x - h, context)) / (2.0 * h);
}

// What a lambda needs to repeat one line_value call; term selects the value that of_term replaces.
struct Context {
  Axis axis;
  Instrument in;
  double q;
  double ratio;
  std::size_t term;
};

TEST(LineModel, AnalyticDerivativesMatchCentralDifferences) {
  const Instrument in = busy_instrument();
  for (const Axis axis : {Axis::two_theta, Axis::d, Axis::q, Axis::energy, Axis::tof}) {
    for (const double q : {0.05, 0.4, 1.2}) {
      // A line at 1.3 times the default wavelength carries d/dλ by its ratio.
      for (const double ratio : {1.0, 1.0025}) {
        SCOPED_TRACE(std::string(axis_name(axis)) + " q " + std::to_string(q));
        // The line's wavelength follows the instrument's: 1.0025 × 1.5405929 = 1.5444444. The
        // lambdas below form it again, so a step in Term::wavelength also moves the line.
        const double lambda = ratio * in.value[static_cast<std::size_t>(Term::wavelength)];
        const LineValue v = line_value(axis, q, lambda, ratio, in);
        ASSERT_TRUE(std::isfinite(v.calculated));
        Context c{axis, in, q, ratio, 0};
        const auto of_q = [](double x, void* p) {
          const auto& k = *static_cast<Context*>(p);
          const double l = k.ratio * k.in.value[static_cast<std::size_t>(Term::wavelength)];
          return line_value(k.axis, x, l, k.ratio, k.in).calculated;
        };
        const double dq = central(of_q, q, 1e-6 * q, &c);
        // The absolute 1e-9 keeps the bound usable where the derivative is zero.
        EXPECT_NEAR(v.d_calculated_d_q, dq, 1e-6 * std::fabs(dq) + 1e-9);
        for (std::size_t t = 0; t < kTermCount; ++t) {
          c.term = t;
          const auto of_term = [](double x, void* p) {
            // This is a copy, unlike in of_q: stepping a term in place would leave it changed for
            // the terms after it.
            auto k = *static_cast<Context*>(p);
            k.in.value[k.term] = x;
            const double l = k.ratio * k.in.value[static_cast<std::size_t>(Term::wavelength)];
            return line_value(k.axis, k.q, l, k.ratio, k.in).calculated;
          };
          const double x = in.value[t];
          // The floor of 1e-2 keeps the step from vanishing with small terms: transparency at 4e-4
          // steps by 1e-8, difc at 10000 by 0.01.
          const double d = central(of_term, x, 1e-6 * std::max(std::fabs(x), 1e-2), &c);
          EXPECT_NEAR(v.d_calculated_d_term[t], d, 1e-6 * std::fabs(d) + 1e-9)
              << term_name(static_cast<Term>(t));
        }
      }
    }
  }
}

// The start's Q inverts the model where the start leaves out nothing the model has.
TEST(LineModel, StartingQInvertsTheModelWithoutTheAngleTerms) {
  Instrument in = busy_instrument();
  for (const Term t : {Term::displacement, Term::transparency, Term::q_correction})
    in.value[static_cast<std::size_t>(t)] = 0.0;
  for (const Axis axis : {Axis::two_theta, Axis::d, Axis::q, Axis::energy, Axis::tof}) {
    // A round trip: the model turns this Q into an observed value, and starting_q must return it.
    const double q = 0.37;
    const double y = line_value(axis, q, 1.5405929, 1.0, in).calculated;
    EXPECT_NEAR(starting_q(axis, y, 1.5405929, in), q, 1e-13) << axis_name(axis);
  }
}

}  // namespace
}  // namespace latfit::measured
