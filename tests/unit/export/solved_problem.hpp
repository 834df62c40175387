// A data file of the test tree read and solved, for the export tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::testing_support {

struct SolvedProblem {
  lattice::Problem problem;
  lattice::Solution solution;
};

inline std::string cards_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline SolvedProblem solve_cards(const std::string& cards) {
  records::TextSource source(cards);
  records::LineReader lines("TEST.KVI", source);
  const lattice::DataFileReading reading = lattice::read_data_file(lines);
  return {reading.problem, lattice::solve(reading.problem)};
}

// `relative` under tests/ (golden/...) or, with "../", under the source tree (../examples/...).
inline SolvedProblem solve_file(const std::string& relative) {
  return solve_cards(cards_of(std::string(LATFIT_TEST_DATA) + "/" + relative));
}

}  // namespace latfit::testing_support
