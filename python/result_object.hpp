// What a latfit.Result holds: the solved problem, shared and never changed, and the figures
// made from it on first access.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>
#include <utility>

#include "analysis/analyse.hpp"
#include "solved.hpp"

namespace latfit::python {

struct ResultObject {
  explicit ResultObject(std::shared_ptr<const Solved> s) : solved(std::move(s)) {}

  const lattice::Solution& solution() const { return solved->solution; }
  // The analysis the command line makes, with its default limits and centring P, made as far
  // as it has been asked for: the cell's s.u.s, and with `diagnostics` the diagnostics and the
  // figures of merit.
  const analysis::Analysis& analysis(bool diagnostics = false) const;
  // Of a run that ended normally.
  const analysis::CellUncertainty& cells() const { return *analysis().cell; }
  // Of a run that reached its observation table.
  const analysis::Diagnostics& diagnostics() const { return *analysis(true).diagnostics; }
  const analysis::FiguresOfMerit& figures_of_merit() const {
    return *analysis(true).figures_of_merit;
  }
  // The object in `slot`, made by `make` the first time.
  template <class Make>
  pybind11::object cached(pybind11::object& slot, Make make) const {
    if (!slot) slot = make();
    return slot;
  }

  std::shared_ptr<const Solved> solved;
  // On the heap: most Results never need it, and solve_many keeps thousands.
  mutable std::unique_ptr<analysis::Analysis> analysis_;
  mutable pybind11::object table_, reciprocal_tensor_, covariance_, cell_covariance_,
      diagnostics_table_, figures_tuple_;
};

// Whether the run reached its observation table (a normal end or a stop after the refinement).
bool refinement_ended(const lattice::Solution& s);

// Result.diagnostics and Result.figures_of_merit; Result.to_cif() and Result.to_json().
void bind_result_analysis(pybind11::class_<ResultObject>& cls);
void bind_result_files(pybind11::class_<ResultObject>& cls);

}  // namespace latfit::python
