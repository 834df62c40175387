#include "lattice/observation_table.hpp"

#include <cmath>  // for fabs, isnan
#include <limits>

#include "numeric/angles.hpp"

namespace latfit::lattice {

namespace {

// Truncated toward zero. The index is only printed, so an undefined one prints as 0 and one
// beyond the 32-bit range takes the largest integer of its sign, whose field then fills with
// asterisks; a plain conversion of such a value would be undefined behaviour.
std::int32_t printed_index(float x) {
  constexpr float kTwoTo31 = 2147483648.0f;
  if (std::isnan(x)) return 0;
  if (x >= kTwoTo31) return std::numeric_limits<std::int32_t>::max();
  if (x < -kTwoTo31) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

}  // namespace

void fill_observation_table(const Problem& problem, const Refinement& refinement,
                            numeric::Notes& notes, ObservationTable& table) {
  FitStatistics& fit = table.fit;
  const std::array<float, 6>& g = refinement.reciprocal_tensor;
  const float gmat[3][3] = {{g[0], g[3], g[4]}, {g[3], g[1], g[5]}, {g[4], g[5], g[2]}};
  const float c = refinement.correction;
  const float zero = refinement.zero_shift;
  float sum_wr = 0.0f, sum_dtt = 0.0f, sum_dq = 0.0f;

  const auto reflections = problem.reflections();
  for (std::size_t i = 0; i < reflections.size(); ++i) {
    const Reflection& r = reflections[i];
    const auto number = static_cast<std::int32_t>(i + 1);
    ObservationRow& row = table.row_storage[i];
    row.hkl = {printed_index(r.hkl[0]), printed_index(r.hkl[1]), printed_index(r.hkl[2])};
    const float qfac = r.q_factor;
    row.two_theta_obs = r.two_theta_obs;
    row.two_theta_true = r.two_theta_obs - zero;

    // Nine terms, j outer and k inner, each product left to right: the printed digits
    // depend on this order of single-precision rounding.
    float q_calc = 0.0f;
    for (std::size_t j = 0; j < 3; ++j)
      for (std::size_t k = 0; k < 3; ++k) q_calc = q_calc + r.hkl[j] * gmat[j][k] * r.hkl[k];
    if (problem.settings.ICORR < 0) {
      const float s = numeric::sin_rounded(row.two_theta_true * numeric::kPiOver180);
      q_calc = q_calc + c * qfac * (s * s);
    }
    row.q_calc = q_calc;

    const float sin_theta =
        numeric::checked_sqrt(q_calc / qfac, notes, "Q-CALC/QFAC FOR SIN THETA-CALC", number);
    row.two_theta_calc =
        numeric::checked_asin(sin_theta, notes, "SIN THETA-CALC FOR 2THETA-CALC", number) /
        numeric::kPiOver360;
    row.delta_two_theta = row.two_theta_true - row.two_theta_calc;
    row.sigma_two_theta = r.sigma_two_theta;
    row.delta_over_sigma = row.delta_two_theta / r.sigma_two_theta;

    const float residual = refinement.q_obs[i] - q_calc;
    sum_wr = sum_wr + (residual * residual) * refinement.weight[i];

    row.d_obs = 1.0f / numeric::checked_sqrt(refinement.q_obs[i], notes, "Q-OBS FOR D-OBS", number);
    row.d_calc = 1.0f / numeric::checked_sqrt(q_calc, notes, "Q-CALC FOR D-CALC", number);
    row.notes_end = notes.size();

    sum_dtt = sum_dtt + row.delta_two_theta;
    // From the d values just printed, not from the Q values they came from.
    const float dq = 1.0f / (row.d_obs * row.d_obs) - 1.0f / (row.d_calc * row.d_calc);
    sum_dq = sum_dq + std::fabs(dq);
  }
  table.row_count = problem.reflection_count;

  fit.degrees_of_freedom = problem.reflection_count - refinement.free_parameters;
  if (fit.degrees_of_freedom > 0) sum_wr = sum_wr / static_cast<float>(fit.degrees_of_freedom);
  fit.unit_weight_variance = sum_wr;
  fit.error_of_fit = numeric::checked_sqrt(sum_wr, notes, "S**2 FOR ERROR OF FIT");
  const float nref = static_cast<float>(problem.reflection_count);
  fit.mean_delta_two_theta = sum_dtt / nref;
  fit.mean_delta_q = sum_dq / nref;
  table.notes_end = notes.size();
}

ObservationTable observation_table(const Problem& problem, const Refinement& refinement,
                                   numeric::Notes& notes) {
  ObservationTable table;
  fill_observation_table(problem, refinement, notes, table);
  return table;
}

}  // namespace latfit::lattice
