#include "lattice/card_wavelengths.hpp"

#include <gtest/gtest.h>

namespace latfit {
namespace {

// Every wavelength a card's five decimals can give from 0.5 to 2.5 Å comes back from 4/λ²
// as the float the card reader made of it.
TEST(CardWavelengths, FoundAgainFromTheQFactor) {
  for (int k = 50000; k <= 250000; ++k) {
    const float lambda = static_cast<float>(k) / 100000.0f;
    ASSERT_EQ(lattice::wavelength_of_q_factor(4.0f / (lambda * lambda)), lambda) << k;
  }
}

TEST(CardWavelengths, ControlCardsFirstThenTheCards) {
  lattice::Problem p;
  p.settings.wavelength = 1.54056f;
  const float control = p.q_factor();
  const float own[] = {control, 4.0f / (1.54439f * 1.54439f), control, 4.0f / (0.7093f * 0.7093f),
                       4.0f / (1.54439f * 1.54439f)};
  for (const float q : own) p.reflection_storage[p.reflection_count++].q_factor = q;
  const lattice::ReflectionWavelengths w = lattice::reflection_wavelengths(p);
  EXPECT_EQ(w.wavelengths, (std::vector<float>{1.54056f, 1.54439f, 0.7093f}));
  EXPECT_EQ(w.index, (std::vector<std::size_t>{0, 1, 0, 2, 1}));
  EXPECT_TRUE(w.several());
}

}  // namespace
}  // namespace latfit
