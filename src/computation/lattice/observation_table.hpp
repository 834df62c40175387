// The table of observed and calculated angles, and the fit statistics.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "lattice/problem.hpp"
#include "lattice/refinement.hpp"
#include "numeric/checked.hpp"

namespace latfit::lattice {

struct ObservationRow {
  std::array<std::int32_t, 3> hkl{};  // the indices as printed
  float two_theta_obs = 0.0f;
  float two_theta_true = 0.0f;  // observed, less the zero
  float two_theta_calc = 0.0f;
  float delta_two_theta = 0.0f;  // true - calc
  float sigma_two_theta = 0.0f;
  float delta_over_sigma = 0.0f;
  float d_obs = 0.0f;
  float d_calc = 0.0f;
  float q_calc = 0.0f;
  std::size_t notes_end = 0;  // the notes made up to this row
};

struct FitStatistics {
  // s**2: the weighted residual sum over the degrees of freedom (undivided when there are none).
  float unit_weight_variance = 0.0f;
  std::int32_t degrees_of_freedom = 0;
  float error_of_fit = 0.0f;
  float mean_delta_two_theta = 0.0f;
  float mean_delta_q = 0.0f;  // the mean |1/d_obs**2 - 1/d_calc**2| of the printed d values
};

struct ObservationTable {
  std::array<ObservationRow, kReflectionCapacity> row_storage{};
  std::int32_t row_count = 0;
  FitStatistics fit;
  std::size_t notes_end = 0;

  std::span<const ObservationRow> rows() const {
    return {row_storage.data(), static_cast<std::size_t>(row_count)};
  }
};

ObservationTable observation_table(const Problem& problem, const Refinement& refinement,
                                   numeric::Notes& notes);
// The same into a table that is as default-constructed, so that solve() fills its own in
// place rather than copying some 11 KB.
void fill_observation_table(const Problem& problem, const Refinement& refinement,
                            numeric::Notes& notes, ObservationTable& table);

}  // namespace latfit::lattice
