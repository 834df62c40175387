// A whole run over in-memory files: the input is the data file of problem FUZZ.
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/text_output.hpp"
#include "driver/files.hpp"
#include "driver/run.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  latfit::driver::MemoryFiles files;
  files.contents["darvelo.mem"] = "FUZZ\r\n";
  files.contents["FUZZ.KVI"] = std::string(reinterpret_cast<const char*>(data), size);
  latfit::console::StringOutput standard_error;
  latfit::driver::RunScreen screen(standard_error, nullptr);
  const int status = latfit::driver::run_latfit(files, screen);
  if (status != 0 && status != 1 && status != 255) __builtin_trap();
  return 0;
}
