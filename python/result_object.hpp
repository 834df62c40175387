// What a latfit.Result holds: the solved problem, shared and never changed, and the figures
// made from it on first access.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <utility>

#include "analysis/cell_uncertainty.hpp"
#include "solved.hpp"

namespace latfit::python {

struct ResultObject {
  explicit ResultObject(std::shared_ptr<const Solved> s) : solved(std::move(s)) {}

  const Solution& solution() const { return solved->solution; }
  // Of a run that ended normally.
  const analysis::CellUncertainty& cells() const;
  // The object in `slot`, made by `make` the first time.
  template <class Make>
  pybind11::object cached(pybind11::object& slot, Make make) const {
    if (!slot) slot = make();
    return slot;
  }

  std::shared_ptr<const Solved> solved;
  // On the heap: most Results never need it, and solve_many keeps thousands.
  mutable std::unique_ptr<const analysis::CellUncertainty> cells_;
  mutable pybind11::object table_, reciprocal_tensor_, covariance_, cell_covariance_;
};

}  // namespace latfit::python
