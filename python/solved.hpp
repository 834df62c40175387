// A problem kept with its solution: what a Python Result holds.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "lattice/problem.hpp"
#include "lattice/solve.hpp"
#include "value_state.hpp"

namespace latfit::python {

struct Solved {
  // Solved here, the solution made in place rather than moved (it is 15 KB).
  explicit Solved(std::shared_ptr<const lattice::Problem> p)
      : problem(std::move(p)), solution(lattice::solve(*problem)) {}
  // From the bytes of solution_state.
  Solved(std::shared_ptr<const lattice::Problem> p, std::string_view solution_bytes)
      : problem(std::move(p)) {
    read_solution_state(solution_bytes, solution);
  }

  std::shared_ptr<const lattice::Problem> problem;
  lattice::Solution solution;
};

}  // namespace latfit::python
