// One problem solved: the refinement, the observation table, the correction statistics and
// both cells, with the notes of the checked functions and why the run stopped, if it did.
// No I/O and no shared state: solve may run on several threads at once.
#pragma once

#include "lattice/cell_parameters.hpp"
#include "lattice/correction_statistics.hpp"
#include "lattice/direct_tensor.hpp"
#include "lattice/observation_table.hpp"
#include "lattice/problem.hpp"
#include "lattice/refinement.hpp"
#include "lattice/stop.hpp"
#include "lattice/verdict.hpp"
#include "numeric/checked.hpp"

namespace latfit::lattice {

// The members after the step at which the run stopped keep their empty values.
// A run succeeds when it did not stop and its cell is valid.
struct Solution {
  Stop stop = Stop::none;
  Refinement refinement;
  ObservationTable table;
  CorrectionStatistics correction;
  CellParameters reciprocal_cell;
  DirectTensor direct_tensor;
  CellParameters direct_cell;
  // Set when the run finished but its cell is not usable: such a run is a failure.
  std::optional<InvalidCell> invalid_cell;
  // In the order they were made.
  numeric::Notes notes;
};

Solution solve(const Problem& problem);
// The same into a Solution that is as default-constructed (one on the heap, say), without
// a copy of its 15 KB.
void solve_into(const Problem& problem, Solution& solution);

inline bool succeeded(const Solution& s) {
  return s.stop == Stop::none && !s.invalid_cell;
}

}  // namespace latfit::lattice
