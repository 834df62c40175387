// The pieces of the extension latfit._core, each registered by its own file.
#pragma once

#include <pybind11/pybind11.h>

#include <memory>

#include "lattice/problem.hpp"

namespace latfit::python {

namespace py = pybind11;

// Python types made when the module is loaded and kept for its life (never released: the
// interpreter may be gone when static destructors run).
struct ModuleTypes {
  py::handle data_warning;                              // latfit.DataWarning
  py::handle cell;                                      // latfit.Cell, a named tuple
  py::handle fit;                                       // latfit.Fit, a named tuple
  py::handle de_wolff, smith_snyder, figures_of_merit;  // named tuples of figures of merit
};
const ModuleTypes& module_types();

// Python sees a Problem as immutable; Results share it.
using ProblemHandle = std::shared_ptr<lattice::Problem>;

void bind_problem(py::module_& m);
void bind_result(py::module_& m);
void bind_run(py::module_& m);

}  // namespace latfit::python
