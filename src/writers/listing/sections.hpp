// The listing's sections, in the order a run writes them.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "format/format.hpp"
#include "lattice/solve.hpp"
#include "listing/listing.hpp"

namespace latfit::listing {

// Writes the notes of the checked functions up to a point of the run, each once.
class NoteWriter {
 public:
  NoteWriter(const numeric::Notes& notes, records::Channel& screen)
      : notes_(notes), screen_(screen) {}
  void write_up_to(std::size_t end);
  void write_all() { write_up_to(notes_.size()); }

 private:
  const numeric::Notes& notes_;
  records::Channel& screen_;
  std::size_t written_ = 0;
};

// The rule of 132 dashes as 33 four-character words, written with "33A4".
const std::array<format::Item, 33>& dash_rule();

void write_zero_cycles(const lattice::Refinement& refinement, const Channels& channels,
                       NoteWriter& notes);
void write_observation_table(const lattice::Solution& solution, const Channels& channels,
                             NoteWriter& notes);
void write_correction_statistics(const lattice::Settings& settings,
                                 const lattice::Solution& solution, const Channels& channels,
                                 NoteWriter& notes);
enum class CellSection { reciprocal, direct };

// One cell section: the tensor block and the cell block; the direct cell also goes to the
// short report.
void write_cell_section(const lattice::CellParameters& cell, CellSection section,
                        const Channels& channels);

}  // namespace latfit::listing
