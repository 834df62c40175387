// The extension latfit._core: the value types and the solving, under the Python package
// latfit (python/latfit/__init__.py), which adds reading a file and spreading a series over an
// executor.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bindings.hpp"
#include "lattice/data_file.hpp"
#include "lattice/data_warnings.hpp"
#include "problem_source.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"
#include "result_object.hpp"
#include "solve_threads.hpp"

namespace latfit::python {

namespace {

// Null until the module's initialisation fills it. module_types() dereferences it unchecked, so
// nothing may call that earlier.
ModuleTypes* types = nullptr;

// A data file's bytes read as the program reads them: (the problem, None), or (None, the file
// layer's message) when a field cannot be read or the file ends too early. `name` is the
// file's name in the message.
py::tuple read_data(const py::bytes& data, const std::string& name) {
  auto reading = std::make_unique<lattice::DataFileReading>();
  ProblemSource source{name, {}};
  {
    // The view points into the Python bytes object without copying, so it holds only while `data`
    // lives. The inner block ends both readers before the result is built.
    records::TextSource bytes{std::string_view(data)};
    records::LineReader lines(name, bytes);
    source.warnings = lattice::read_checked_data_file(lines, *reading);
  }
  // The failure is looked at before the problem is used: a failed reading gives its message alone,
  // and any warnings gathered up to then are dropped with `source`.
  if (reading->failure) return py::make_tuple(py::none(), *reading->failure);
  return py::make_tuple(problem_with_source(reading->problem, std::move(source)), py::none());
}

ResultObject solve_one(const ProblemHandle& problem) {
  std::shared_ptr<const Solved> solved;
  {
    // Nothing in this block may touch a Python object. The GIL is taken back when the block ends,
    // also by an exception, and `solved` is declared outside it so that the result can be wrapped
    // with the GIL held.
    const py::gil_scoped_release unlocked;
    solved = std::make_shared<const Solved>(problem);
  }
  return ResultObject(std::move(solved));
}

// Works in three steps: check and collect with the GIL held, solve with it released, wrap with it
// held again. An item of the wrong type therefore raises before any problem is solved.
py::list solve_on_threads(const py::iterable& problems, unsigned threads) {
  std::vector<std::shared_ptr<const lattice::Problem>> given;
  for (const py::handle p : problems) {
    // This also turns away None, which the cast below would let through as a null pointer.
    if (!py::isinstance<lattice::Problem>(p))
      throw py::type_error("solve_many takes latfit.Problem objects, not " +
                           py::repr(p).cast<std::string>());
    // The shared pointer keeps the problem alive while the GIL is released, even if the iterable
    // was a generator that holds no reference to it.
    given.push_back(p.cast<ProblemHandle>());
  }
  std::vector<std::unique_ptr<const Solved>> solved;
  {
    const py::gil_scoped_release unlocked;
    solved = solve_all(given, threads);
  }
  // The list is made at its full length with empty slots, so the loop must fill each index before
  // the list is handed out.
  py::list results(solved.size());
  for (std::size_t i = 0; i < solved.size(); ++i)
    results[i] = py::cast(ResultObject(std::move(solved[i])));
  return results;
}

// Returns a handle that owns a reference nobody gives back. Without release() the type could be
// freed when `type` goes out of scope, leaving the handle dangling. The module argument sets the
// type's __module__, which pickling uses to find it again.
py::handle named_tuple(const char* name, std::vector<const char*> fields, const char* doc) {
  py::object type = py::module_::import("collections")
                        .attr("namedtuple")(name, fields, py::arg("module") = "latfit");
  type.attr("__doc__") = doc;
  return type.release();
}

}  // namespace

const ModuleTypes& module_types() {
  return *types;
}

}  // namespace latfit::python

PYBIND11_MODULE(_core, m) {
  namespace py = pybind11;
  using namespace latfit::python;
  m.doc() = "The compiled part of latfit: see the package latfit.";
  m.attr("__version__") = LATFIT_VERSION;

  // The values are matched to the fields of ModuleTypes by position, so their order must follow
  // the struct's. This comes before the bind_ calls so that module_types() is ready for whatever
  // they run.
  types = new ModuleTypes{
      PyErr_NewExceptionWithDoc("latfit.DataWarning",
                                "Data that a card deck would also have passed over: a reflection "
                                "without a positive 2-theta, reflections beyond the 200 used.",
                                PyExc_UserWarning, nullptr),
      named_tuple("Cell", {"a", "b", "c", "alpha", "beta", "gamma", "volume"},
                  "A cell: edges (Angstrom), angles (degrees), volume (Angstrom**3); a "
                  "reciprocal cell in 1/Angstrom and 1/Angstrom**3."),
      named_tuple("Fit",
                  {"error_of_fit", "degrees_of_freedom", "unit_weight_variance",
                   "mean_delta_two_theta", "mean_delta_q"},
                  "The fit's statistics as the reports give them."),
      named_tuple("DeWolff", {"lines", "value", "calculated_lines"},
                  "de Wolff's M_N over the N = `lines` lowest lines."),
      named_tuple("SmithSnyder", {"lines", "value", "mean_abs_delta_two_theta", "possible_lines"},
                  "Smith and Snyder's F_N over the N = `lines` lowest lines; the mean |delta "
                  "2-theta| in degrees."),
      named_tuple("FiguresOfMerit", {"de_wolff", "smith_snyder"},
                  "The figures of merit, each None when it cannot be given.")};
  if (types->data_warning.ptr() == nullptr) throw py::error_already_set();
  // Each assignment gives the module a reference of its own; the one in `types` stays, even if
  // Python code later deletes the attribute.
  m.attr("DataWarning") = types->data_warning;
  m.attr("Cell") = types->cell;
  m.attr("Fit") = types->fit;
  m.attr("DeWolff") = types->de_wolff;
  m.attr("SmithSnyder") = types->smith_snyder;
  m.attr("FiguresOfMerit") = types->figures_of_merit;

  bind_problem(m);
  bind_result(m);
  bind_run(m);

  m.def("solve", &solve_one, py::arg("problem"),
        "Solves a problem: the refinement, the observation table, both cells. The GIL is "
        "released while it runs. A problem that stops gives a Result with its `stop`.");
  m.def("_solve_threads", &solve_on_threads, py::arg("problems"), py::arg("threads"),
        "The problems solved on `threads` C++ threads (0: one per hardware thread), the GIL "
        "released, the threads joined before it returns.");
  m.def("_read_data_file", &read_data, py::arg("data"), py::arg("name"),
        "A data file's bytes read as the program reads them: (Problem, None), or (None, the "
        "message of a failure, which names the file as `name`).");
}
