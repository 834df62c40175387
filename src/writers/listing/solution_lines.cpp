/*
 * Drives the listing after the data file's lines: zero cycles, observation table, correction
 * statistics, reciprocal cell, direct cell, then the stop message or NORMAL END. The kind of stop
 * decides how far down that sequence the run goes. One NoteWriter is passed through all the
 * sections, so its position carries over from one to the next and no note is repeated.
 */
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "listing/sections.hpp"

namespace latfit::listing {

using namespace format::literals;

namespace {

// The stop message on the full report; returns it as the screen gets it, or empty when the
// screen gets none.
std::string write_stop(const lattice::Problem& problem, lattice::Stop stop,
                       records::Channel& full) {
  static constexpr auto& kInvalid = "(1X,43HINVALID SYMMETRY INDICATOR, JOB TERMINATED.)"_fmt;
  static constexpr auto& kTooFew =
      "(1X,48HNOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM - ,I2,18H REFLECTIONS READ.)"_fmt;
  static constexpr auto& kSingular = "(1X,48HLS-MATRIX IS SINGULAR. CHECK YOUR 2-THETA CARDS.)"_fmt;
  static constexpr auto& kSingularTensor =
      "(1X,63HRECIPROCAL METRIC TENSOR IS A SINGULAR MATRIX. CHECK YOUR DATA.)"_fmt;
  // Rendered once, so the full report and the returned screen text are the same characters.
  std::string records;
  switch (stop) {
    case lattice::Stop::none:
      return {};
    case lattice::Stop::invalid_crystal_system:
      records = format::render(kInvalid, {});
      break;
    case lattice::Stop::too_few_observations:
      records = format::render(kTooFew, {problem.reflection_count});
      break;
    case lattice::Stop::singular_normal_matrix:
      records = format::render(kSingular, {});
      break;
    case lattice::Stop::singular_reciprocal_tensor:
      // This message goes to the full report alone; the empty return tells the caller that the
      // screen gets nothing.
      full.put(format::render(kSingularTensor, {}));
      return {};
  }
  full.put(records);
  return records;
}

}  // namespace

const std::array<format::Item, 33>& dash_rule() {
  // All four bytes are the ASCII dash, so the word reads the same in either byte order.
  static constexpr format::Word kDashes{0x2d2d2d2d};  // "----"
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const std::array<format::Item, 33> rule = [] {
    std::array<format::Item, 33> items;
    items.fill(kDashes);
    return items;
  }();
  return rule;
}

std::string write_solution(const lattice::Problem& problem, const lattice::Solution& solution,
                           const Channels& channels) {
  NoteWriter notes(solution.notes, channels.screen);
  const lattice::Stop stop = solution.stop;
  // With an invalid symmetry no section is written, just the notes and the stop message.
  if (stop != lattice::Stop::invalid_crystal_system) {
    write_zero_cycles(solution.refinement, channels, notes);
    // A singular reciprocal tensor still has a table and a reciprocal cell to print and lacks only
    // the direct cell. Too few observations or a singular normal matrix end after the zero cycles.
    if (stop == lattice::Stop::none || stop == lattice::Stop::singular_reciprocal_tensor) {
      write_observation_table(solution, channels, notes);
      write_correction_statistics(problem.settings, solution, channels, notes);

      static constexpr auto& kReciprocalHeading = "(1H ,33A4/20HRECIPROCAL ELEMENTS.)"_fmt;
      format::write(channels.full, kReciprocalHeading, dash_rule());
      notes.write_up_to(solution.reciprocal_cell.notes_end);
      write_cell_section(solution.reciprocal_cell, CellSection::reciprocal, channels);
      if (stop == lattice::Stop::none) {
        static constexpr auto& kDirectHeading = "(33A4/16HDIRECT ELEMENTS.)"_fmt;
        format::write(channels.full, kDirectHeading, dash_rule());
        notes.write_up_to(solution.direct_cell.notes_end);
        write_cell_section(solution.direct_cell, CellSection::direct, channels);
      }
    }
  }
  // Each step's notes go to the screen before its lines go to the reports.
  notes.write_all();
  // The stop message follows whatever sections were written, and takes the place of NORMAL END.
  if (stop != lattice::Stop::none) return write_stop(problem, stop, channels.full);

  static constexpr auto& kNormalEnd = "(1X,33A4/1X,10HNORMAL END)"_fmt;
  format::write(channels.full, kNormalEnd, dash_rule());
  return {};
}

void write_notes(const lattice::Solution& solution, records::Channel& screen) {
  // A fresh writer starts at the first note, so this must not follow write_solution on the same
  // channel, or the notes would appear twice.
  NoteWriter(solution.notes, screen).write_all();
}

}  // namespace latfit::listing
