// The card reader over a whole data file held in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lattice/crystal_system.hpp"
#include "lattice/data_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  latfit::records::TextSource in(std::string_view(reinterpret_cast<const char*>(data), size));
  latfit::records::LineReader lines("FUZZ.KVI", in);
  const latfit::lattice::DataFileReading reading = latfit::lattice::read_data_file(lines);
  const latfit::lattice::Problem& problem = reading.problem;
  if (problem.reflection_count < 0 ||
      problem.reflection_count > latfit::lattice::kReflectionCapacity)
    __builtin_trap();
  if (problem.cards_with_angle < problem.reflection_count) __builtin_trap();
  // The reading ends early only on a failure or an invalid crystal-system code.
  const bool complete = reading.stage == latfit::lattice::ReadStage::reflections;
  const bool valid_system = latfit::lattice::crystal_system(problem.settings.ISYM) != nullptr;
  if (reading.failure && complete) __builtin_trap();
  if (!reading.failure && !complete &&
      (reading.stage != latfit::lattice::ReadStage::control || valid_system))
    __builtin_trap();
  return 0;
}
