/*
 * Echoes what was read from the data file: the title on both reports, the remaining lines on the
 * full report alone. The stage the reading reached decides how many lines appear, and each early
 * return leaves out everything after it, so the blocks must stay in the order in which the file is
 * read.
 */
#include <string_view>

#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "lattice/crystal_system.hpp"
#include "listing/listing.hpp"

namespace latfit::listing {

using namespace format::literals;

namespace {

void write_header(const lattice::Settings& settings, const lattice::CrystalSystem& system,
                  records::Channel& full) {
  static constexpr auto& kHeader =
      "(1X,28HLATTICE CONSTANT REFINEMENT./17H THE SYMMETRY IS ,3A4/18H THE WAVELENGTH IS,"
      "F10.5,27H ANGSTROM WITH AN E.S.D. OF,F10.5)"_fmt;
  // The 12-character name in the three 4-character pieces of "3A4".
  const std::string_view name = system.name;
  // substr throws when its start lies past the end, so the name must have at least 8 characters;
  // the names are expected padded to 12.
  format::write(full, kHeader,
                {name.substr(0, 4), name.substr(4, 4), name.substr(8, 4), settings.wavelength,
                 settings.wavelength_sigma});
}

// The two lines exclude each other by the sign of ICORR; zero writes nothing.
void write_correction_line(const lattice::Settings& settings, records::Channel& full) {
  static constexpr auto& kQCorrection =
      "(1X,97HCORRECTION TO Q-VALUE PROPORTIONAL TO (4/(LAMBDA**2))*SIN(2-THETA)**2 TO BE "
      "REFINED. (ICORR = -1))"_fmt;
  static constexpr auto& kZeroCorrection =
      "(1X,51H2-THETA-ZERO TO BE REFINED WITH A STARTING VALUE OF,F7.3)"_fmt;
  if (settings.ICORR < 0) format::write(full, kQCorrection, {});
  if (settings.ICORR > 0) format::write(full, kZeroCorrection, {settings.zero_shift});
}

}  // namespace

void write_data_file_lines(const lattice::DataFileReading& reading, const Channels& channels) {
  if (reading.stage == lattice::ReadStage::nothing) return;
  const lattice::Problem& problem = reading.problem;
  static constexpr auto& kTitle = "(A80)"_fmt;
  // The length comes from the title's own size, so no terminating zero is looked for.
  const std::string_view title(problem.title.data(), problem.title.size());
  format::write(channels.full, kTitle, {title});
  format::write(channels.brief, kTitle, {title});
  if (reading.stage == lattice::ReadStage::title) return;

  const lattice::CrystalSystem* system = lattice::crystal_system(problem.settings.ISYM);
  if (system == nullptr) return;  // the stop message follows
  write_header(problem.settings, *system, channels.full);
  write_correction_line(problem.settings, channels.full);

  static constexpr auto& kCapacity =
      "(1X,14HONLY THE FIRST,I4,79H REFLECTIONS ARE USED. YOU MAY, HOWEVER, CHANGE THE "
      "DIMENSIONS OF THIS PROGRAM.)"_fmt;
  // Tested before the stage check below, so a reading that ended early can still report the
  // excess. A count equal to the capacity gives no line.
  if (problem.cards_with_angle > lattice::kReflectionCapacity)
    format::write(channels.full, kCapacity, {lattice::kReflectionCapacity});
  if (reading.stage != lattice::ReadStage::reflections) return;

  static constexpr auto& kCount = "(1X,I4,17H REFLECTIONS READ)"_fmt;
  // This is the number of cards with an angle, which may be larger than the number of reflections
  // used when the capacity line above was written.
  format::write(channels.full, kCount, {problem.cards_with_angle});
}

}  // namespace latfit::listing
