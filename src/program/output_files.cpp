#include "program/output_files.hpp"

#include <array>

namespace latfit::program {

namespace {

// The CIF, the JSON document and the HTML page come here, each with its flag.
constexpr std::array<OutputFile, 0> kOutputFiles = {};

}  // namespace

std::span<const OutputFile> output_files() {
  return kOutputFiles;
}

// Replaces the last four characters, so "out/X.KVO" with ".cif" becomes "out/X.cif".
std::string output_path(const ProblemFiles& files, std::string_view extension) {
  // The full report is NAME.KVO in the reports' folder.
  std::string path = files.full.substr(0, files.full.size() - 4);
  path += extension;
  return path;
}

}  // namespace latfit::program
