#include "lattice/card_wavelengths.hpp"

#include <charconv>  // for the shortest decimal form
#include <cmath>     // for nextafter, sqrt, isfinite

namespace latfit::lattice {
namespace {

std::size_t shortest_length(float x) {
  char buffer[32];
  return static_cast<std::size_t>(std::to_chars(buffer, buffer + sizeof buffer, x).ptr - buffer);
}

}  // namespace

float wavelength_of_q_factor(float q_factor) {
  const auto estimate = static_cast<float>(2.0 / std::sqrt(static_cast<double>(q_factor)));
  if (!std::isfinite(estimate) || !(estimate > 0.0f)) return estimate;
  // λ² and 4/λ² each halve the relative spacing of floats at most, so the floats that give
  // back this factor lie within a few steps of the estimate.
  float lambda = estimate;
  for (int i = 0; i < 3; ++i) lambda = std::nextafter(lambda, 0.0f);
  float best = estimate;
  std::size_t best_length = 0;
  for (int i = 0; i < 7; ++i, lambda = std::nextafter(lambda, 2.0f * estimate)) {
    if (4.0f / (lambda * lambda) != q_factor) continue;
    const std::size_t length = shortest_length(lambda);
    if (best_length == 0 || length < best_length) best = lambda, best_length = length;
  }
  return best;
}

ReflectionWavelengths reflection_wavelengths(const Problem& problem) {
  ReflectionWavelengths out;
  out.wavelengths.push_back(problem.settings.wavelength);
  std::vector<float> q_factors{problem.q_factor()};
  for (const Reflection& r : problem.reflections()) {
    std::size_t k = 0;
    while (k < q_factors.size() && q_factors[k] != r.q_factor) ++k;
    if (k == q_factors.size()) {
      q_factors.push_back(r.q_factor);
      out.wavelengths.push_back(wavelength_of_q_factor(r.q_factor));
    }
    out.index.push_back(k);
  }
  return out;
}

}  // namespace latfit::lattice
