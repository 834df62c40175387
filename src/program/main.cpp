// latfit: lattice parameter refinement from an indexed powder pattern.
#include <string>
#include <vector>

#include "posix/ending_signals.hpp"
#include "posix/standard_descriptors.hpp"
#include "program/command_line.hpp"
#include "program/memory_file_run.hpp"

int main(int argc, char** argv) {
  // Text meant for standard error must not land in a report opened on a closed descriptor.
  latfit::posix::open_closed_standard_descriptors();
  latfit::posix::handle_ending_signals();
  if (argc <= 1) return latfit::program::run_from_memory_file();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return latfit::program::run_command_line(arguments);
}
