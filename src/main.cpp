// latfit: lattice parameter refinement from an indexed powder pattern.
#include <string>
#include <vector>

#include "program/command_line.hpp"
#include "program/memory_file_run.hpp"

int main(int argc, char** argv) {
  if (argc <= 1) return latfit::program::run_from_memory_file();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  return latfit::program::run_command_line(arguments);
}
