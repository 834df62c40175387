// A refinement's result filled in by hand, with its problem, for the steps that follow it.
#pragma once

#include <array>
#include <cstdint>

#include "lattice/problem.hpp"
#include "lattice/refinement.hpp"

namespace latfit::fixtures {

constexpr float kCuQFactor = 1.685312f;  // 4 / 1.5406**2
// A cubic cell of edge 5 Angstrom, no correction.
constexpr std::array<float, 7> kCubic5 = {0.04f, 0.04f, 0.04f, 0.0f, 0.0f, 0.0f, 0.0f};

struct HandRefinement {
  lattice::Problem problem;
  lattice::Refinement refinement;

  // The tensor and the correction in `parameters`.
  HandRefinement(const std::array<float, 7>& parameters, std::int32_t ICORR, float zero_shift,
                 std::int32_t free_parameters) {
    problem.settings.ICORR = ICORR;
    problem.settings.ISYM = 1;
    problem.settings.wavelength = 1.5406f;
    problem.settings.zero_shift = zero_shift;
    for (std::size_t p = 0; p < 6; ++p) refinement.reciprocal_tensor[p] = parameters[p];
    refinement.correction = parameters[6];
    refinement.zero_shift = zero_shift;
    refinement.free_parameters = free_parameters;
  }

  // A reflection with its observed Q and weight at the final zero.
  void add(float h, float k, float l, float two_theta_obs, float sigma_two_theta, float q_factor,
           float q_obs, float weight) {
    const auto i = static_cast<std::size_t>(problem.reflection_count++);
    problem.reflection_storage[i] = {{h, k, l}, two_theta_obs, sigma_two_theta, q_factor};
    problem.cards_with_angle = problem.reflection_count;
    refinement.q_obs[i] = q_obs;
    refinement.weight[i] = weight;
  }
};

}  // namespace latfit::fixtures
