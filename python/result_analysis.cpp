// Result.diagnostics and Result.figures_of_merit: the analysis the command line reports, made
// on first access in double from the run's floats, with its default limits and centring P.
#include <pybind11/numpy.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "analysis/analyse.hpp"
#include "bindings.hpp"
#include "numpy_arrays.hpp"
#include "result_object.hpp"

namespace latfit::python {

namespace {

// A reflection's diagnostics as numpy lays them out; NaN for a figure that is undefined.
struct DiagnosticsRecord {
  // Rows are filled by position in the diagnostics property, so the order of the fields here must
  // match the initialiser there; two doubles exchanged would still compile.
  double leverage, standardized_residual, rstudent, cooks_distance;
  bool high_leverage, large_residual, fixes_parameter;
};

double or_nan(const std::optional<double>& x) {
  // A float64 field of a numpy record cannot hold None, so an undefined figure becomes NaN.
  return x.value_or(std::numeric_limits<double>::quiet_NaN());
}

// Each figure starts as None and is replaced only when it was computed, so one can be missing
// while the other is given.
py::object figures_tuple(const analysis::FiguresOfMerit& f) {
  py::object de_wolff = py::none(), smith_snyder = py::none();
  if (f.de_wolff)
    de_wolff =
        module_types().de_wolff(f.de_wolff->lines, f.de_wolff->value, f.de_wolff->calculated_lines);
  if (f.smith_snyder)
    smith_snyder = module_types().smith_snyder(f.smith_snyder->lines, f.smith_snyder->value,
                                               f.smith_snyder->mean_abs_delta_two_theta,
                                               f.smith_snyder->possible_lines);
  return module_types().figures_of_merit(de_wolff, smith_snyder);
}

}  // namespace

// One Analysis is kept for each Result and handed to extend_analysis at every call. The reference
// returned stays valid as long as the Result, but a later call may change what it refers to.
// Correlations are never asked for here.
const analysis::Analysis& ResultObject::analysis(bool diagnostics) const {
  if (!analysis_) analysis_ = std::make_unique<analysis::Analysis>();
  analysis::AnalysisRequest request;
  request.diagnostics = diagnostics;
  request.correlations = false;
  analysis::extend_analysis(*analysis_, *solved->problem, solved->solution, request);
  return *analysis_;
}

void bind_result_analysis(py::class_<ResultObject>& cls) {
  // Registers the record's layout with numpy; it has to run before the first array of
  // DiagnosticsRecord is made, which would otherwise throw.
  PYBIND11_NUMPY_DTYPE(DiagnosticsRecord, leverage, standardized_residual, rstudent, cooks_distance,
                       high_leverage, large_residual, fixes_parameter);
  cls.def_property_readonly(
      "diagnostics",
      [](const ResultObject& r) -> py::object {
        // Tested before the cache is touched, so a run that stopped early never starts the
        // analysis.
        if (!refinement_ended(r.solution())) return py::none();
        return r.cached(r.diagnostics_table_, [&] {
          const analysis::Diagnostics& d = r.diagnostics();
          py::array_t<DiagnosticsRecord> table(static_cast<py::ssize_t>(d.reflections.size()));
          // A bare pointer moves through the table, which has exactly as many rows as the vector
          // the loop walks.
          DiagnosticsRecord* out = table.mutable_data();
          for (const analysis::ReflectionDiagnostics& x : d.reflections)
            *out++ = {x.leverage,         or_nan(x.standardized_residual),
                      or_nan(x.rstudent), or_nan(x.cooks_distance),
                      x.high_leverage,    x.large_residual,
                      x.fixes_parameter};
          // The same array is handed out at every access, so it is made read-only; otherwise one
          // caller could change what the next one sees.
          return read_only(std::move(table));
        });
      },
      "The fit's regression diagnostics by reflection, in the table's order, as the command "
      "line reports them (float64, NaN where undefined): leverage standardized_residual "
      "rstudent cooks_distance, and the flags high_leverage (above 2 p / n) large_residual "
      "(|rstudent| above 2) fixes_parameter. The leverages sum to the number of parameters; "
      "all are NaN when the design cannot be used. None for a run that did not reach the "
      "observation table.");
  cls.def_property_readonly(
      "figures_of_merit",
      [](const ResultObject& r) -> py::object {
        if (!refinement_ended(r.solution())) return py::none();
        // The named tuple is built inside the callback, so a later access returns the kept object.
        return r.cached(r.figures_tuple_, [&] { return figures_tuple(r.figures_of_merit()); });
      },
      "FiguresOfMerit(de_wolff, smith_snyder), the lines counted for the lattice P: "
      "DeWolff(lines, value, calculated_lines) for M_N and SmithSnyder(lines, value, "
      "mean_abs_delta_two_theta, possible_lines) for F_N, each None when it cannot be given "
      "(F_N with several wavelengths). None for a run that did not reach the observation "
      "table.");
}

}  // namespace latfit::python
