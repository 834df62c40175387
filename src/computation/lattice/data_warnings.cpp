/*
 * Turns a finished reading and its card log into a list of warnings ordered by line, and each
 * warning into a sentence. read_checked_data_file reads the cards and hands the Problem and log to
 * data_warnings, which checks the skipped cards, then each kept reflection, then the problem as a
 * whole, and sorts at the end. The log supplies values as read, which the Problem has already
 * replaced by defaults. Problem and log must come from the same reading, since reflection i is
 * matched with kept[i].
 */
#include "lattice/data_warnings.hpp"

#include <algorithm>  // for stable_sort
#include <charconv>   // for to_chars
#include <cmath>      // for fabs, trunc
#include <limits>
#include <memory>

#include "lattice/crystal_system.hpp"

namespace latfit::lattice {

namespace {

// The shortest text that reads back to the same float: the value as the card gave it.
std::string shortest(float x) {
  // Without a precision, to_chars gives the fewest digits that restore the float, so 0.1f becomes
  // 0.1 and not 0.100000001. That form always fits in 32 characters, so the error code is not
  // looked at.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, x).ptr;
  return std::string(text, end);
}

// The report prints an index truncated toward zero.
std::string printed_index(float x) {
  // Converting a float outside the 32-bit range to an integer is undefined, so such values, and
  // NaN, which fails the comparison, keep their decimal text. Within range, 2.7 gives 2 and -2.7
  // gives -2.
  if (std::fabs(x) < 2147483648.0f) return std::to_string(static_cast<std::int32_t>(x));
  return shortest(x);
}

void check_reflection(const Problem& problem, const CardLog& log, std::size_t i,
                      std::vector<DataWarning>& warnings) {
  const Reflection& r = problem.reflections()[i];
  const CardLog::Kept& card = log.kept[i];
  const auto warn = [&](DataWarningKind kind, float value = 0.0f) {
    warnings.push_back({kind, card.line, value, 0, 0});
  };
  // Written as a failed "less than" so that an undefined angle is reported too.
  if (!(r.two_theta_obs < 180.0f)) warn(DataWarningKind::two_theta_of_180_or_more, r.two_theta_obs);
  if (card.sigma_as_read < 0.0f) warn(DataWarningKind::negative_sigma, card.sigma_as_read);
  if (card.sigma_as_read > 0.0f && card.sigma_as_read < kSmallestSigma)
    warn(DataWarningKind::tiny_sigma, card.sigma_as_read);
  if (card.wavelength_as_read < 0.0f)
    warn(DataWarningKind::negative_card_wavelength, card.wavelength_as_read);
  // Each index is tested by itself, so one card can bring up to three of these warnings.
  for (const float index : r.hkl)
    if (!(std::trunc(index) == index)) warn(DataWarningKind::index_not_integer, index);
  if (r.hkl[0] == 0.0f && r.hkl[1] == 0.0f && r.hkl[2] == 0.0f) warn(DataWarningKind::zero_indices);
  // The same reflection at the same wavelength: a Kα1/Kα2 pair differs in its wavelength.
  for (std::size_t j = 0; j < i; ++j) {
    const Reflection& earlier = problem.reflections()[j];
    if (earlier.hkl == r.hkl && earlier.q_factor == r.q_factor) {
      warnings.push_back(
          {DataWarningKind::repeated_reflection, card.line, 0.0f, 0, log.kept[j].line});
      break;
    }
  }
}

}  // namespace

std::vector<DataWarning> data_warnings(const Problem& problem, const CardLog& log) {
  std::vector<DataWarning> warnings;
  for (const CardLog::Skipped& card : log.negative_angles)
    warnings.push_back({DataWarningKind::negative_two_theta, card.line, card.two_theta, 0, 0});
  // With 25 negative angles, 20 are listed one by one and the remaining 5 share a single warning.
  const auto unlisted =
      log.negative_angle_count - static_cast<std::int64_t>(log.negative_angles.size());
  if (unlisted > 0)
    warnings.push_back({DataWarningKind::more_negative_two_theta, 0, 0.0f, unlisted, 0});

  std::int64_t on_control_wavelength = 0;
  for (std::size_t i = 0; i < problem.reflections().size(); ++i) {
    check_reflection(problem, log, i, warnings);
    // The negation of the reader's own test for a card wavelength, so it counts exactly the
    // reflections that fell back on the control card's. If there are none, a bad control
    // wavelength harms nothing and is not reported.
    if (!(log.kept[i].wavelength_as_read > 0.0f)) ++on_control_wavelength;
  }
  if (!(problem.settings.wavelength > 0.0f) && on_control_wavelength > 0) {
    warnings.push_back({DataWarningKind::control_wavelength_not_positive, log.control_line,
                        problem.settings.wavelength, on_control_wavelength, 0});
  }
  if (log.first_line_beyond_capacity != 0) {
    warnings.push_back({DataWarningKind::beyond_capacity, log.first_line_beyond_capacity, 0.0f,
                        problem.cards_with_angle, 0});
  }
  if (const CrystalSystem* system = crystal_system(problem.settings.ISYM)) {
    // As the refinement counts them: seven, less the tied and fixed elements, less the
    // correction when none is refined.
    const std::int32_t free_parameters =
        7 - system->constraint_count - (problem.settings.ICORR == 0 ? 1 : 0);
    // A hexagonal cell has four constraints, so without a correction 7 - 4 - 1 = 2 parameters are
    // free, and exactly two reflections bring this warning.
    if (problem.reflection_count == free_parameters) {
      warnings.push_back(
          {DataWarningKind::no_degrees_of_freedom, 0, 0.0f, problem.reflection_count, 0});
    }
  }
  // Line 0, the problem as a whole, goes last.
  std::stable_sort(warnings.begin(), warnings.end(),
                   [](const DataWarning& a, const DataWarning& b) {
                     constexpr auto kLast = std::numeric_limits<std::int64_t>::max();
                     return (a.line == 0 ? kLast : a.line) < (b.line == 0 ? kLast : b.line);
                   });
  return warnings;
}

std::string describe(const DataWarning& w) {
  const std::string value = shortest(w.value);
  // There is no default case, so a compiler can point out a kind without a text. The meaning of
  // count depends on the kind: cards left unlisted, cards using the control wavelength, cards with
  // an angle, or reflections.
  switch (w.kind) {
    case DataWarningKind::negative_two_theta:
      return "2θ is negative (" + value + "°): the card is skipped";
    case DataWarningKind::more_negative_two_theta:
      return std::to_string(w.count) + " more cards with a negative 2θ are skipped";
    case DataWarningKind::two_theta_of_180_or_more:
      return "2θ is 180° or more (" + value + "°)";
    case DataWarningKind::negative_sigma:
      return "the e.s.d. of 2θ is negative (" + value + "°): 0.1° is used";
    case DataWarningKind::tiny_sigma:
      return "the e.s.d. of 2θ is below 1e-5° (" + value +
             "°): no instrument measures that, and far smaller values overflow the weights";
    case DataWarningKind::control_wavelength_not_positive:
      return "the wavelength is not positive (" + value + " Å), and " + std::to_string(w.count) +
             (w.count == 1 ? " card uses it" : " cards use it");
    case DataWarningKind::negative_card_wavelength:
      return "the card's wavelength is negative (" + value + " Å): the control card's is used";
    case DataWarningKind::index_not_integer:
      return "the index " + value + " is not an integer: " + value + " is used in the fit and " +
             printed_index(w.value) + " is printed";
    case DataWarningKind::zero_indices:
      return "the indices are 0 0 0: the card counts as an observation";
    case DataWarningKind::repeated_reflection:
      return "the same h k l and wavelength as line " + std::to_string(w.other_line);
    case DataWarningKind::beyond_capacity: {
      const std::string capacity = std::to_string(kReflectionCapacity);
      return "more than " + capacity + " reflections (" + std::to_string(w.count) +
             "): only the first " + capacity + " are used";
    }
    case DataWarningKind::no_degrees_of_freedom: {
      const std::string n = std::to_string(w.count);
      // One number serves for both reflections and parameters, because this warning is raised only
      // when the two are equal.
      return "no degrees of freedom (" + n + (w.count == 1 ? " reflection" : " reflections") +
             " for " + n + (w.count == 1 ? " parameter" : " parameters") +
             "): the e.s.d.s are undefined";
    }
  }
  return "unknown warning";
}

std::vector<DataWarning> read_checked_data_file(records::LineReader& in, DataFileReading& reading) {
  // On the heap: the log holds a record of every kept card.
  const auto log = std::make_unique<CardLog>();
  return read_checked_data_file(in, reading, *log);
}

std::vector<DataWarning> read_checked_data_file(records::LineReader& in, DataFileReading& reading,
                                                CardLog& log) {
  reading = read_data_file(in, log);
  // An empty list does not mean that the file was read: a reading that stopped early also returns
  // none. The caller must check the stage and failure in `reading`, which is filled in either
  // case, as is the log.
  if (reading.stage != ReadStage::reflections) return {};
  return data_warnings(reading.problem, log);
}

}  // namespace latfit::lattice
