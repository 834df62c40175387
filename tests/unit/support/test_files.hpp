// The files of the tests' folder, read whole.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace latfit::fixtures {

// An absolute path's bytes, or "" when it cannot be read.
inline std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Relative to tests/: "golden/hexagonal_zero/HEXA.KVI", "../examples/CUBIC.KVI".
inline std::string test_file(const std::string& path) {
  return file_text(std::string(LATFIT_TEST_DATA) + "/" + path);
}

}  // namespace latfit::fixtures
