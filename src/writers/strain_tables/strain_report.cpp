/*
 * Turns the enum values of a strain fit into the words and units that the tables print, formats a
 * lattice direction, and reads an empirical fit's parameters into one fixed layout. The functions
 * keep no state, so they can be called in any order.
 */
#include "strain_tables/strain_report.hpp"

#include <cmath>  // for pow

namespace latfit::strain_tables {

std::string_view strain_kind_name(strain::StrainKind kind) {
  switch (kind) {
    case strain::StrainKind::lagrangian:
      return "lagrangian";
    case strain::StrainKind::eulerian:
      return "eulerian";
    case strain::StrainKind::infinitesimal:
      return "infinitesimal";
  }
  return "";
}

std::string_view x_kind_name(strain::XKind kind) {
  return kind == strain::XKind::temperature ? "temperature" : "pressure";
}

std::string_view rate_unit(strain::XKind kind) {
  return kind == strain::XKind::temperature ? "MK-1" : "TPa-1";
}

std::string direction_text(const std::array<int, 3>& uvw) {
  std::string text(1, '[');
  for (int i = 0; i < 3; ++i) {
    if (i > 0) text += ' ';
    text += std::to_string(uvw[i]);
  }
  text += ']';
  return text;
}

EmpiricalCoefficients empirical_coefficients(const strain::CurveFit& curve, bool through_reference,
                                             double reference_pressure, double critical_pressure) {
  const strain::FitResult& f = curve.fit;
  EmpiricalCoefficients c;
  // Through the reference row the parameters are λ, ν; otherwise ε0 comes first and moves both up
  // by one.
  const std::size_t l = through_reference ? 0 : 1;
  c.lambda = f.parameter[l], c.lambda_su = f.su(l);
  c.nu = f.parameter[l + 1], c.nu_su = f.su(l + 1);
  if (through_reference) {
    const double t = reference_pressure - critical_pressure;
    // At t = 0 pow is not called, since a negative ν would give infinity. With λ = 2, ν = 0.5 and
    // t = 4, ε0 is −4.
    c.eps0 = t == 0.0 ? 0.0 : -c.lambda * std::pow(t, c.nu);
  } else {
    c.eps0 = f.parameter[0], c.eps0_su = f.su(0);
  }
  return c;
}

}  // namespace latfit::strain_tables
