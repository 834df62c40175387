/*
 * Reads the title, control and reflection cards in one pass into a DataFileReading, moving its
 * stage forward after each part. Both public overloads go through the same reader; a null log only
 * turns the bookkeeping off, so the Problem comes out the same either way. The reading is filled
 * by reference, so what was read before a failure survives it.
 */
#include "lattice/data_file.hpp"

#include <limits>

#include "format/compiled_format.hpp"
#include "format/format.hpp"
#include "lattice/crystal_system.hpp"
#include "records/failure.hpp"

namespace latfit::lattice {

using namespace format::literals;

namespace {

void log_negative_angle(CardLog& log, const records::LineReader& in, float two_theta) {
  // The list stops at its bound but the count goes on, so the difference is the number of cards
  // left unlisted.
  if (log.negative_angles.size() < CardLog::kListedSkipped)
    log.negative_angles.push_back({in.line_number(), two_theta});
  ++log.negative_angle_count;
}

void read_cards(records::LineReader& in, DataFileReading& reading, CardLog* log) {
  Problem& problem = reading.problem;
  static constexpr auto& kTitle = "(A80)"_fmt;
  format::read(in, kTitle, {std::span<char>(problem.title)}, false);
  reading.stage = ReadStage::title;

  Settings& s = problem.settings;
  static constexpr auto& kControl = "(2I5,3F10.5)"_fmt;
  format::read(in, kControl, {&s.ICORR, &s.ISYM, &s.wavelength, &s.wavelength_sigma, &s.zero_shift},
               false);
  reading.stage = ReadStage::control;
  if (log != nullptr) log->control_line = in.line_number();
  // An unknown ISYM leaves the stage at control with no failure text, so a caller has to look at
  // the stage as well.
  if (crystal_system(s.ISYM) == nullptr) return;
  const float control_q_factor = problem.q_factor();

  static constexpr auto& kCard = "(15X,3F4.0,3F10.6)"_fmt;
  for (;;) {
    float h = 0.0f, k = 0.0f, l = 0.0f, two_theta = 0.0f, sigma = 0.0f, lambda = 0.0f;
    if (format::read(in, kCard, {&h, &k, &l, &two_theta, &sigma, &lambda}, true) ==
        format::ReadOutcome::end_of_file)
      break;
    if (two_theta <= 0.0f) {  // a card without an angle is passed over; a negative one is logged
      if (log != nullptr && two_theta < 0.0f) log_negative_angle(*log, in, two_theta);
      continue;
    }
    // The count is a 32-bit integer; it stops at its largest value rather than overflow.
    if (problem.cards_with_angle < std::numeric_limits<std::int32_t>::max())
      ++problem.cards_with_angle;
    // Reading goes on past the capacity so that the count covers the whole file, while
    // reflection_count stays at the capacity.
    if (problem.cards_with_angle > kReflectionCapacity) {
      if (log != nullptr && log->first_line_beyond_capacity == 0)
        log->first_line_beyond_capacity = in.line_number();
      continue;
    }
    // This must come before reflection_count is incremented below: it puts kept[i] beside
    // reflection i, which the data warnings rely on.
    if (log != nullptr)
      log->kept[static_cast<std::size_t>(problem.reflection_count)] = {in.line_number(), sigma,
                                                                       lambda};
    Reflection& r =
        problem.reflection_storage[static_cast<std::size_t>(problem.reflection_count++)];
    r.hkl = {h, k, l};
    r.two_theta_obs = two_theta;
    r.sigma_two_theta = sigma > 0.0f ? sigma : 0.1f;
    r.q_factor = lambda > 0.0f ? 4.0f / (lambda * lambda) : control_q_factor;
  }
  reading.stage = ReadStage::reflections;
}

DataFileReading read(records::LineReader& in, CardLog* log) {
  DataFileReading reading;
  try {
    read_cards(in, reading, log);
  } catch (const records::FileLayerError& failure) {
    // The stage still names the last part completed: a bad reflection card leaves it at control,
    // with the earlier reflections already stored.
    reading.failure = failure.what();
  }
  return reading;
}

}  // namespace

DataFileReading read_data_file(records::LineReader& in) {
  return read(in, nullptr);
}

DataFileReading read_data_file(records::LineReader& in, CardLog& log) {
  log = CardLog{};
  return read(in, &log);
}

}  // namespace latfit::lattice
