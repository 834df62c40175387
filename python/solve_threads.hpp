// Many problems solved on threads of their own, which are all joined before the call returns
// (a later fork of the process then copies no running thread).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "solved.hpp"

namespace latfit::python {

// In the order given. `threads` 0: one per hardware thread; never more than problems. One
// thread solves on the caller's. An exception on any thread is rethrown here, after the join.
std::vector<std::unique_ptr<const Solved>> solve_all(
    std::span<const std::shared_ptr<const lattice::Problem>> problems, unsigned threads);

}  // namespace latfit::python
