/*
 * Turns a line's Q into its value on the chosen axis, with derivatives by Q and by the instrument
 * terms, and turns an observed value back into a first Q. line_value picks one formula per axis;
 * the slots that a formula does not touch keep their zero derivative. The angle formula carries
 * the full set of corrections, while starting_q undoes just the zero offsets and the main
 * constants, so the two are exact inverses only when the terms left out are zero.
 */
#include "measured/line_model.hpp"

#include <cmath>
#include <numbers>

namespace latfit::measured {

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

double term(const Instrument& in, Term t) {
  return in.value[static_cast<std::size_t>(t)];
}
double& slot(LineValue& v, Term t) {
  return v.d_calculated_d_term[static_cast<std::size_t>(t)];
}

// A line beyond the reach of its wavelength is not trapped: the arcsine yields NaN, which spreads
// into the calculated value.
LineValue two_theta(double q, double lambda, double ratio, const Instrument& in) {
  LineValue v;
  const double c = term(in, Term::q_correction);
  const double s_over_r = in.radius > 0.0 ? term(in, Term::displacement) / in.radius : 0.0;
  const double tau = term(in, Term::transparency);
  // The correction equals 4cq·cos²θ, because λ²q/4 is sin²θ of the uncorrected line; it fades
  // towards 2θ = 180°.
  const double qp = q + 4.0 * c * q - c * lambda * lambda * q * q;
  // One arcsine per line; the other functions of θ follow from sin θ.
  const double sine = 0.5 * lambda * std::sqrt(qp);
  const double theta = std::asin(sine);
  // Factoring 1 − sin²θ keeps digits when the sine is close to 1.
  const double cosine = std::sqrt((1.0 - sine) * (1.0 + sine));
  const double sin_2theta = 2.0 * sine * cosine;
  const double cos_2theta = (cosine - sine) * (cosine + sine);
  v.calculated =
      kDegrees * (2.0 * theta - 2.0 * s_over_r * cosine - tau * sin_2theta) + term(in, Term::zero);
  // d(2θ_obs/k)/dθ, and dθ/dQ' = tan θ / (2Q') from sin²θ = λ²Q'/4.
  const double slope = 2.0 + 2.0 * s_over_r * sine - 2.0 * tau * cos_2theta;
  const double tangent = sine / cosine;
  const double dtheta_dqp = tangent / (2.0 * qp);
  // The last factor is dQ'/dQ; with c = 0 it is 1.
  v.d_calculated_d_q =
      kDegrees * slope * dtheta_dqp * (1.0 + 4.0 * c - 2.0 * c * lambda * lambda * q);
  slot(v, Term::zero) = 1.0;
  if (in.radius > 0.0) slot(v, Term::displacement) = -kDegrees * 2.0 * cosine / in.radius;
  slot(v, Term::transparency) = -kDegrees * sin_2theta;
  slot(v, Term::q_correction) = kDegrees * slope * dtheta_dqp * (4.0 * q - lambda * lambda * q * q);
  // λ acts twice: directly through sin θ = λ√Q'/2, and through the λ² inside Q'.
  const double dtheta_dlambda = tangent / lambda - dtheta_dqp * 2.0 * c * lambda * q * q;
  slot(v, Term::wavelength) = ratio * kDegrees * slope * dtheta_dlambda;
  return v;
}

LineValue energy(double q, const Instrument& in) {
  LineValue v;
  // π/360 halves the angle and converts it to radians in one step, so 90° becomes 0.785.
  const double half_angle = term(in, Term::detector_angle) * (std::numbers::pi / 360.0);
  const double sine = std::sin(half_angle);
  const double root = std::sqrt(q);
  v.calculated = kHc * root / (2.0 * sine) + term(in, Term::energy_zero);
  v.d_calculated_d_q = kHc / (4.0 * sine * root);
  slot(v, Term::energy_zero) = 1.0;
  // The trailing π/360 makes this a derivative per degree of the full detector angle.
  slot(v, Term::detector_angle) =
      -kHc * root * std::cos(half_angle) / (2.0 * sine * sine) * (std::numbers::pi / 360.0);
  return v;
}

LineValue time_of_flight(double q, const Instrument& in) {
  LineValue v;
  const double d = 1.0 / std::sqrt(q);
  const double difc = term(in, Term::difc), difa = term(in, Term::difa);
  v.calculated = difc * d + difa * d * d + term(in, Term::tzero);
  // The second factor is dd/dQ = −d³/2, from d = Q^(−1/2).
  v.d_calculated_d_q = (difc + 2.0 * difa * d) * (-0.5 * d * d * d);
  slot(v, Term::tzero) = 1.0;
  slot(v, Term::difa) = d * d;
  slot(v, Term::difc) = d;
  return v;
}

}  // namespace

LineValue line_value(Axis axis, double q, double wavelength, double wavelength_ratio,
                     const Instrument& instrument) {
  switch (axis) {
    case Axis::two_theta:
      return two_theta(q, wavelength, wavelength_ratio, instrument);
    case Axis::energy:
      return energy(q, instrument);
    case Axis::tof:
      return time_of_flight(q, instrument);
    case Axis::d: {
      LineValue v;
      const double d = 1.0 / std::sqrt(q);
      v.calculated = d;
      v.d_calculated_d_q = -0.5 * d * d * d;
      return v;
    }
    case Axis::q:
      break;
  }
  LineValue v;
  v.calculated = q;
  v.d_calculated_d_q = 1.0;
  return v;
}

double starting_q(Axis axis, double observed, double wavelength, const Instrument& in) {
  switch (axis) {
    case Axis::two_theta: {
      // With λ = 1, a zero of 0 and 60° observed, s is 0.5 and Q is 1.
      const double s = std::sin((observed - term(in, Term::zero)) * (std::numbers::pi / 360.0));
      return 4.0 * s * s / (wavelength * wavelength);
    }
    case Axis::energy: {
      const double sine = std::sin(term(in, Term::detector_angle) * (std::numbers::pi / 360.0));
      const double root = 2.0 * sine * (observed - term(in, Term::energy_zero)) / kHc;
      return root * root;
    }
    case Axis::tof: {
      // difa·d² + difc·d − (t − tzero) = 0, the root without cancellation.
      const double t = observed - term(in, Term::tzero);
      const double difc = term(in, Term::difc), difa = term(in, Term::difa);
      // This form also holds for difa = 0, where it reduces to t/difc: 10000 over 5000 gives d = 2
      // and Q = 0.25.
      const double d = 2.0 * t / (difc + std::sqrt(difc * difc + 4.0 * difa * t));
      return 1.0 / (d * d);
    }
    case Axis::d:
      return 1.0 / (observed * observed);
    case Axis::q:
      break;
  }
  return observed;
}

}  // namespace latfit::measured
