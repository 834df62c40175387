// The card reader over a whole data file held in memory.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console.hpp"
#include "driver/channels.hpp"
#include "input/data_file.hpp"
#include "records/failure.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  latfit::records::TextSource in(std::string_view(reinterpret_cast<const char*>(data), size));
  latfit::records::LineReader lines("FUZZ.KVI", in);
  latfit::records::StringChannel full, brief, screen;
  latfit::console::Console console;
  latfit::Channels channels{full, brief, screen, console};
  latfit::Control control;
  latfit::Constraints constraints;
  latfit::Reflections reflections;
  try {
    latfit::read_data_file(lines, channels, control, constraints, reflections);
  } catch (const latfit::RunAborted&) {
  } catch (const latfit::records::FileLayerError&) {
  }
  if (reflections.NREF < 0 || reflections.NREF > latfit::MAXREF) __builtin_trap();
  return 0;
}
