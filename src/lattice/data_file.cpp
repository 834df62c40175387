/*
 * Reads the title, control and reflection cards in that order into a Problem, moving the stage
 * forward as each part is completed. An error of the file layer is caught and kept as text beside
 * whatever was stored before it, so a caller has to look at both stage and failure: an invalid
 * ISYM stops at the control stage with no failure set.
 */
#include "lattice/data_file.hpp"

#include <limits>

#include "format/compiled_format.hpp"
#include "format/format.hpp"
#include "lattice/crystal_system.hpp"
#include "records/failure.hpp"

namespace latfit {

using namespace format::literals;

namespace {

void read_cards(records::LineReader& in, DataFileReading& reading) {
  Problem& problem = reading.problem;
  static constexpr auto& kTitle = "(A80)"_fmt;
  format::read(in, kTitle, {std::span<char>(problem.title)}, false);
  reading.stage = ReadStage::title;

  Settings& s = problem.settings;
  static constexpr auto& kControl = "(2I5,3F10.5)"_fmt;
  format::read(in, kControl, {&s.ICORR, &s.ISYM, &s.wavelength, &s.wavelength_sigma, &s.zero_shift},
               false);
  reading.stage = ReadStage::control;
  if (crystal_system(s.ISYM) == nullptr) return;
  const float control_q_factor = problem.q_factor();

  static constexpr auto& kCard = "(15X,3F4.0,3F10.6)"_fmt;
  for (;;) {
    float h = 0.0f, k = 0.0f, l = 0.0f, two_theta = 0.0f, sigma = 0.0f, lambda = 0.0f;
    if (format::read(in, kCard, {&h, &k, &l, &two_theta, &sigma, &lambda}, true) ==
        format::ReadOutcome::end_of_file)
      break;
    if (two_theta <= 0.0f) continue;  // a card without an angle leaves no trace
    // The count is a 32-bit integer; it stops at its largest value rather than overflow.
    if (problem.cards_with_angle < std::numeric_limits<std::int32_t>::max())
      ++problem.cards_with_angle;
    // Reading goes on past the capacity so that the count covers the whole file, while
    // reflection_count stops there and keeps the index below in range.
    if (problem.cards_with_angle > kReflectionCapacity) continue;
    Reflection& r =
        problem.reflection_storage[static_cast<std::size_t>(problem.reflection_count++)];
    r.hkl = {h, k, l};
    r.two_theta_obs = two_theta;
    r.sigma_two_theta = sigma > 0.0f ? sigma : 0.1f;
    // A card wavelength of 2 gives 4 / 4 = 1; a zero or negative one falls back on the control
    // card's factor.
    r.q_factor = lambda > 0.0f ? 4.0f / (lambda * lambda) : control_q_factor;
  }
  reading.stage = ReadStage::reflections;
}

}  // namespace

DataFileReading read_data_file(records::LineReader& in) {
  DataFileReading reading;
  try {
    read_cards(in, reading);
  } catch (const records::FileLayerError& failure) {
    reading.failure = failure.what();
  }
  return reading;
}

}  // namespace latfit
