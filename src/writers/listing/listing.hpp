// The two reports and the screen's text lines, laid out from a run's values. This folder is
// the only code that knows the reports' layout.
#pragma once

#include <string>

#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "records/channel.hpp"

namespace latfit::listing {

struct Channels {
  records::Channel& full;    // <name>.KVO
  records::Channel& brief;   // <name>.KVR, the short report
  records::Channel& screen;  // the screen channel's text lines
};

// The title on both reports, then the header, correction, capacity and count lines as far as
// the reading got.
void write_data_file_lines(const lattice::DataFileReading& reading, const Channels& channels);

// Everything after the data file's lines, up to NORMAL END or the stop message; the notes go
// to the screen channel where they fall. Returns the stop message that is due on the screen
// as well (the caller clears the display first), or an empty string.
std::string write_solution(const lattice::Problem& problem, const lattice::Solution& solution,
                           const Channels& channels);

// The notes alone, as write_solution puts them on the screen channel: for a run whose reports
// are not laid out.
void write_notes(const lattice::Solution& solution, records::Channel& screen);

}  // namespace latfit::listing
