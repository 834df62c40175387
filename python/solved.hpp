// A problem kept with its solution: what a Python Result holds.
#pragma once

#include <memory>
#include <utility>

#include "lattice/problem.hpp"
#include "lattice/solve.hpp"

namespace latfit::python {

// Solving is deterministic: the same problem gives the same solution bit for bit, so a Solved
// is known by its problem alone (a Result pickles and compares by it).
struct Solved {
  // Solved here, the solution made in place rather than moved (it is 15 KB).
  explicit Solved(std::shared_ptr<const lattice::Problem> p)
      : problem(std::move(p)), solution(lattice::solve(*problem)) {}

  std::shared_ptr<const lattice::Problem> problem;
  lattice::Solution solution;
};

}  // namespace latfit::python
