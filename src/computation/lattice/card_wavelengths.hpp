// The wavelengths of a problem's reflections. A card with a wavelength of its own keeps only
// its Q factor 4/λ², so the wavelength is found again from that factor.
#pragma once

#include <cstddef>
#include <vector>

#include "lattice/problem.hpp"

namespace latfit::lattice {

struct ReflectionWavelengths {
  // The control card's first, then each other one a card carries, in the order of the cards.
  std::vector<float> wavelengths;
  // Per reflection, the index of its wavelength in `wavelengths`.
  std::vector<std::size_t> index;

  bool several() const { return wavelengths.size() > 1; }
};

ReflectionWavelengths reflection_wavelengths(const Problem& problem);

// The float λ whose 4/λ² in single precision, as the card reader computes it, is `q_factor`;
// of several, the one with the shortest decimal form, which is the one a card gives.
float wavelength_of_q_factor(float q_factor);

}  // namespace latfit::lattice
