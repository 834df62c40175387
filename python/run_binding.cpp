// latfit._run: one data file run as `latfit PATH` runs it, its two reports written in place
// of the old ones, with the command line's own steps.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <variant>

#include "bindings.hpp"
#include "driver/files.hpp"
#include "driver/problem_run.hpp"
#include "lattice/data_warnings.hpp"
#include "program/problem_list.hpp"

namespace latfit::python {

namespace {

// (status, failure, data file's path, opened, unreadable, warning lines): the failure empty
// when the problem ended by its solution, `opened` false when the data file could not be
// opened, `unreadable` when its cards could not be read.
py::tuple run_path(const std::string& argument, const std::optional<std::string>& output_dir) {
  auto files = program::problem_files(argument, output_dir);
  if (const auto* error = std::get_if<std::string>(&files)) throw py::value_error(*error);
  const driver::ProblemFiles& paths = std::get<driver::ProblemFiles>(files);
  driver::ProblemRun run;
  {
    const py::gil_scoped_release unlocked;
    driver::DiskFiles disk;
    run = driver::run_problem(disk, paths, {});
  }
  py::list warnings;
  for (const lattice::DataWarning& warning : run.warnings) {
    std::string line = paths.shown;
    if (warning.line != 0) line += " line " + std::to_string(warning.line);
    warnings.append(line + ": " + lattice::describe(warning));
  }
  return py::make_tuple(run.status, run.failure, paths.data, run.reading != nullptr,
                        run.reading != nullptr && run.reading->failure.has_value(), warnings);
}

}  // namespace

void bind_run(py::module_& m) {
  m.def("_run", &run_path, py::arg("path"), py::arg("output_dir") = py::none(),
        "A data file run as the command line runs it: (status, failure, data file, opened, "
        "unreadable, warnings); the output folder checked first with _output_folder_error.");
  m.def("_output_folder_error", &program::check_output_folder, py::arg("dir"),
        "Why the folder cannot take the reports, as the command line says it; empty when it can.");
}

}  // namespace latfit::python
