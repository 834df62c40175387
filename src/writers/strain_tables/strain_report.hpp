// What `latfit strain` and `latfit eos` found, as the writers of their tables and JSON take it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "eos/eos_fit.hpp"
#include "strain/strain_fit.hpp"
#include "strain/strain_series.hpp"

namespace latfit::strain_tables {

inline constexpr std::string_view kFrame =
    "x parallel to a, y in the ab plane perpendicular to a, z parallel to a x b (c*), "
    "right-handed";

struct StrainReport {
  std::string source;    // the table's name as given
  std::string x_column;  // its column fitted against
  std::span<const double> x;
  std::span<const std::size_t> line;  // each row's line in the table
  const strain::StrainSeries* series = nullptr;
  strain::Polynomial model = strain::Polynomial::linear;
  strain::XKind kind = strain::XKind::temperature;
  strain::PrincipalFit polynomial;
  strain::CurveFit volume;
  // For a pressure: the empirical form ε = ε0 + λ (P − P_c)^ν.
  std::optional<strain::PrincipalFit> empirical;
  double critical_pressure = 0.0;
};

// One quantity's equations of state: "V", or the axis "a", "b", "c" (fitted on its cube).
struct EosQuantity {
  std::string name;
  std::vector<eos::EosFit> fits;
  std::optional<eos::FTest> third_against_second;
};

struct EosReport {
  std::string source;
  std::string x_column;
  double critical_pressure = 0.0;
  std::optional<double> fixed_v0;
  std::vector<EosQuantity> quantities;
};

std::string_view strain_kind_name(strain::StrainKind kind);
std::string_view x_kind_name(strain::XKind kind);
// "MK-1" for an expansivity, "TPa-1" for a compressibility.
std::string_view rate_unit(strain::XKind kind);
// "[4 0 -5]"
std::string direction_text(const std::array<int, 3>& uvw);
// The empirical fit's ε0 and λ ν whatever its parameters: weighted, the fit passes through the
// reference row, so ε0 = −λ (P_r − P_c)^ν.
struct EmpiricalCoefficients {
  double eps0 = 0.0;
  std::optional<double> eps0_su;  // empty when ε0 is fixed by the reference row
  double lambda = 0.0, lambda_su = 0.0, nu = 0.0, nu_su = 0.0;
};
EmpiricalCoefficients empirical_coefficients(const strain::CurveFit& curve, bool through_reference,
                                             double reference_pressure, double critical_pressure);

}  // namespace latfit::strain_tables
