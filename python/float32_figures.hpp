// What Result.float32 gives: the figures the reports print, as the run computed them.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "solved.hpp"

namespace latfit::python {

struct Float32Figures {
  std::shared_ptr<const Solved> solved;
  const lattice::Solution& s() const { return solved->solution; }
};

void bind_float32_figures(pybind11::module_& m);

}  // namespace latfit::python
