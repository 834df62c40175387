// The card reader over a whole data file held in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lattice/data_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  latfit::report::TextSource in(std::string_view(reinterpret_cast<const char*>(data), size));
  latfit::report::LineReader lines("FUZZ.KVI", in);
  const latfit::DataFileReading reading = latfit::read_data_file(lines);
  const latfit::Problem& problem = reading.problem;
  if (problem.reflection_count < 0 || problem.reflection_count > latfit::kReflectionCapacity)
    __builtin_trap();
  if (problem.cards_with_angle < problem.reflection_count) __builtin_trap();
  if (reading.failure.has_value() == (reading.stage == latfit::ReadStage::reflections))
    __builtin_trap();
  return 0;
}
