// Result.to_cif() and Result.to_json(): the texts `latfit --cif` and `latfit --json` write for
// the problem, from the same writers with the same inputs.
#include <pybind11/pybind11.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/solution_analysis.hpp"
#include "bindings.hpp"
#include "cif/cif_writer.hpp"
#include "json/analysis_json.hpp"
#include "json/json_writer.hpp"
#include "lattice/verdict.hpp"
#include "problem_source.hpp"
#include "result_object.hpp"

namespace latfit::python {

namespace {

notation::SuRule su_rule_of(int rule) {
  switch (rule) {
    case 9:
      return notation::SuRule::rule_of_9;
    case 19:
      return notation::SuRule::rule_of_19;
    case 29:
      return notation::SuRule::rule_of_29;
    default:
      throw py::value_error("su_rule must be 9, 19 or 29, not " + std::to_string(rule));
  }
}

// The path as given to read_kvi, "" without one (a view: ExportInput keeps no copy).
std::string_view input_file(const ProblemSource* source) {
  return source != nullptr ? std::string_view(source->path) : std::string_view();
}

std::string to_cif(const ResultObject& r, int rule) {
  const notation::SuRule su_rule = su_rule_of(rule);
  const lattice::Solution& solution = r.solution();
  const ProblemSource* source = source_of(r.solved->problem);
  const std::string name = problem_name(source);
  const analysis::CellUncertainty none{};
  const notation::ExportInput input{name, input_file(source), *r.solved->problem, solution,
                                    solution.stop == lattice::Stop::none ? r.cells() : none};
  const cif::CifVerdict verdict = cif::may_write_cif(input);
  if (!verdict.allowed) throw py::value_error("no CIF: " + verdict.reason);
  // The command line writes none without a valid cell either.
  if (solution.invalid_cell)
    throw py::value_error("no CIF: " + lattice::describe(*solution.invalid_cell));
  return cif::cif_document(input, su_rule);
}

std::string to_json(const ResultObject& r) {
  const ProblemSource* source = source_of(r.solved->problem);
  const std::string name = problem_name(source);
  // As the command line: the cell and the analysis of a run that ended with a valid cell.
  const bool ok = lattice::succeeded(r.solution());
  const analysis::CellUncertainty none{};
  const notation::ExportInput input{name, input_file(source), *r.solved->problem, r.solution(),
                                    ok ? r.cells() : none};
  const nlohmann::ordered_json warnings = json::warnings_json(
      source != nullptr ? source->warnings : std::vector<lattice::DataWarning>{});
  nlohmann::ordered_json diagnostics, figures;
  json::JsonExtras extras{&warnings, nullptr, nullptr};
  if (ok) {
    diagnostics = json::diagnostics_json(r.diagnostics());
    figures = json::figures_of_merit_json(r.figures_of_merit());
    extras.diagnostics = &diagnostics;
    extras.figures_of_merit = &figures;
  }
  return json::json_document(input, extras);
}

}  // namespace

void bind_result_files(py::class_<ResultObject>& cls) {
  cls.def("to_cif", &to_cif, py::arg("su_rule") = 19,
          "The CIF `latfit --cif` writes for this problem, its s.u.s rounded by the rule of 9, "
          "19 or 29. Named by the data file (\"latfit\" for a Problem built from arrays). "
          "Raises ValueError, with the writer's reason, for a run that gets no CIF.");
  cls.def("to_json", &to_json,
          "The JSON `latfit --json` writes for this problem, diagnostics and figures of merit "
          "with the default limits and centring P.");
}

}  // namespace latfit::python
