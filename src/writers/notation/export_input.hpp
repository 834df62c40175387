// What the CIF and JSON writers take: one solved problem, the cell's propagated s.u.s, and
// the names the files are known by.
#pragma once

#include <string_view>

#include "analysis/cell_uncertainty.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"
#include "lattice/stop.hpp"

namespace latfit::notation {

// As the CIF says what wrote it.
inline constexpr std::string_view kProgramName = "latfit 1.1.0";

struct ExportInput {
  std::string_view name;        // the problem's name (darvelo.mem's, may carry a directory)
  std::string_view input_file;  // the data file's name, for the record
  const lattice::Problem& problem;
  const lattice::Solution& solution;
  // analysis::cell_uncertainty(problem, solution); not read for a stopped run.
  const analysis::CellUncertainty& uncertainty;
};

// The exit status of a run: 0 at its normal end, 1 when it stopped on its own.
constexpr int run_status(lattice::Stop stop) {
  return stop == lattice::Stop::none ? 0 : 1;
}

}  // namespace latfit::notation
