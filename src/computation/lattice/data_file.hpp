// The data file <name>.KVI: title card, control card, reflection cards.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lattice/problem.hpp"
#include "records/line_reader.hpp"

namespace latfit::lattice {

// How far the reading got; every stage includes the ones before it.
enum class ReadStage {
  nothing,      // the title card could not be read
  title,        // the control card could not be read
  control,      // the control card was read; ISYM may still be invalid
  reflections,  // every card was read
};

struct DataFileReading {
  Problem problem;
  ReadStage stage = ReadStage::nothing;
  // The file layer's report when a field could not be read or the file ended too early.
  std::optional<std::string> failure;
};

// Where the cards came from and what the reader made of them, beyond the Problem: what the
// data warnings need. Bounded whatever the file's length.
struct CardLog {
  std::int64_t control_line = 0;  // 0: the control card was not read
  // Of each kept reflection, in the Problem's order.
  struct Kept {
    std::int64_t line = 0;
    float sigma_as_read = 0.0f;       // before a blank, zero or negative one became 0.1
    float wavelength_as_read = 0.0f;  // before a blank, zero or negative one became the control's
  };
  std::array<Kept, kReflectionCapacity> kept{};
  // Cards with a negative angle, which the reading skips: the first kListedSkipped of them,
  // and how many there were.
  static constexpr std::size_t kListedSkipped = 20;
  struct Skipped {
    std::int64_t line = 0;
    float two_theta = 0.0f;
  };
  std::vector<Skipped> negative_angles;
  std::int64_t negative_angle_count = 0;
  std::int64_t first_line_beyond_capacity = 0;  // 0: no card beyond the capacity
};

// Reads the whole file once. An invalid ISYM ends the reading at the control card; a card
// without an angle is passed over; cards beyond the capacity are counted, not kept.
DataFileReading read_data_file(records::LineReader& in);
// The same reading, and the log of its cards.
DataFileReading read_data_file(records::LineReader& in, CardLog& log);

}  // namespace latfit::lattice
