// Cards that are legal but that a crystallographer would want to hear about: an angle or an
// e.s.d. no instrument gives, indices that are not integers, a card given twice, more cards
// than are used. The reports do not change for them; the command line names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lattice/data_file.hpp"
#include "lattice/problem.hpp"

namespace latfit::lattice {

enum class DataWarningKind : std::uint8_t {
  negative_two_theta,               // value: the angle; the card is skipped
  more_negative_two_theta,          // count: the skipped cards beyond those listed
  two_theta_of_180_or_more,         // value: the angle
  negative_sigma,                   // value: the e.s.d.; 0.1 degrees is used
  tiny_sigma,                       // value: the e.s.d., below kSmallestSigma
  control_wavelength_not_positive,  // value: the wavelength; count: the cards that use it
  negative_card_wavelength,         // value: the card's wavelength; the control card's is used
  index_not_integer,                // value: the index
  zero_indices,                     // 0 0 0, which counts as an observation
  repeated_reflection,              // other_line: the earlier card with the same h k l and lambda
  beyond_capacity,                  // count: the cards with an angle
  no_degrees_of_freedom,            // count: the reflections, as many as the free parameters
};

// An e.s.d. of 2-theta below this is no instrument's, degrees; far smaller ones overflow the
// weights or underflow the variances.
inline constexpr float kSmallestSigma = 1.0e-5f;

struct DataWarning {
  DataWarningKind kind = DataWarningKind::negative_two_theta;
  std::int64_t line = 0;  // of the card in the data file; 0: of the problem as a whole
  float value = 0.0f;
  std::int64_t count = 0;
  std::int64_t other_line = 0;
};

// The warnings of a problem read whole, by line, those of the whole problem last.
std::vector<DataWarning> data_warnings(const Problem& problem, const CardLog& log);

// Reads the data file into `reading` (as default-constructed) and returns the warnings about
// its data, none unless every card was read: the one reading the command line and Python
// share.
std::vector<DataWarning> read_checked_data_file(records::LineReader& in, DataFileReading& reading);
// The same, keeping the log of the cards for the caller (the measured refinement's lines).
std::vector<DataWarning> read_checked_data_file(records::LineReader& in, DataFileReading& reading,
                                                CardLog& log);

// "2θ is negative (-3.5°): the card is skipped", without the line.
std::string describe(const DataWarning& warning);

}  // namespace latfit::lattice
