// What the CIF and the JSON read of one run: the names it is known by, its values, and the
// analysis as a document of a finished run shows it.
#pragma once

#include <string_view>

#include "analysis/analyse.hpp"
#include "lattice/problem.hpp"
#include "lattice/solve.hpp"
#include "lattice/stop.hpp"

namespace latfit::notation {

// As the CIF says what wrote it.
inline constexpr std::string_view kProgramName = "latfit 1.1.0";

// The names a document is known by.
struct DocumentNames {
  std::string_view name;        // the problem's name (darvelo.mem's, may carry a directory)
  std::string_view input_file;  // the data file's name, for the record
};

struct Document {
  DocumentNames names;
  const lattice::Problem& problem;
  const lattice::Solution& solution;
  const analysis::Analysis& analysis;
  // The cell's propagated s.u.s of a run that reached its direct cell; empty for any other
  // run, whose documents give the run's own values only.
  const analysis::CellUncertainty& uncertainty() const {
    static const analysis::CellUncertainty none{};
    return analysis.cell ? *analysis.cell : none;
  }
};

// The exit status of a run: 0 at its normal end, 1 when it stopped on its own.
constexpr int run_status(lattice::Stop stop) {
  return stop == lattice::Stop::none ? 0 : 1;
}

}  // namespace latfit::notation
