// The data file <name>.KVI: title card, control card, reflection cards.
#pragma once

#include <optional>
#include <string>

#include "lattice/problem.hpp"
#include "records/line_reader.hpp"

namespace latfit {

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

// Reads the whole file once. An invalid ISYM ends the reading at the control card; a card
// without an angle is passed over; cards beyond the capacity are counted, not kept.
DataFileReading read_data_file(records::LineReader& in);

}  // namespace latfit
