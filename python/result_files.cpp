// Result.to_cif() and Result.to_json(): the texts `latfit --cif` and `latfit --json` write for
// the problem, from the same writers with the same inputs.
#include <pybind11/pybind11.h>

#include <string>
#include <string_view>
#include <vector>

#include "analysis/analyse.hpp"
#include "bindings.hpp"
#include "cif/cif_writer.hpp"
#include "json/json_writer.hpp"
#include "lattice/verdict.hpp"
#include "problem_source.hpp"
#include "result_object.hpp"

namespace latfit::python {

namespace {

// The switch takes exactly three values. Any other int ends in a Python ValueError that quotes the
// number, so no default rounding is ever applied silently.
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

// The path as given to read_kvi, "" without one.
std::string_view input_file(const ProblemSource* source) {
  // The view points into the source's own path string, so it must not outlive that ProblemSource.
  return source != nullptr ? std::string_view(source->path) : std::string_view();
}

// Refuses in a fixed order: a bad rule first, then the writer's own verdict, then an invalid cell.
// Each refusal is a ValueError, so the text is built only once all three have passed.
std::string to_cif(const ResultObject& r, int rule) {
  const notation::SuRule su_rule = su_rule_of(rule);
  const lattice::Problem& problem = *r.solved->problem;
  const lattice::Solution& solution = r.solution();
  const analysis::Analysis& analysis = r.analysis();
  const cif::CifVerdict verdict = cif::may_write_cif(problem, solution, analysis);
  if (!verdict.allowed) throw py::value_error("no CIF: " + verdict.reason);
  // The command line writes none without a valid cell either.
  if (solution.invalid_cell)
    throw py::value_error("no CIF: " + lattice::describe(*solution.invalid_cell));
  // May be null, and input_file then gives an empty path.
  const ProblemSource* source = source_of(r.solved->problem);
  const std::string name = problem_name(source);
  return cif::cif_document({name, input_file(source)}, problem, solution, analysis, su_rule);
}

// Unlike to_cif it has no refusals of its own, and it asks for the analysis with diagnostics,
// which to_cif leaves out.
std::string to_json(const ResultObject& r) {
  const ProblemSource* source = source_of(r.solved->problem);
  const std::string name = problem_name(source);
  // Stands in for the warnings when there is no source; as a local it lives until the writer has
  // returned.
  const std::vector<lattice::DataWarning> none;
  return json::json_document({name, input_file(source)}, *r.solved->problem, r.solution(),
                             r.analysis(true), source != nullptr ? source->warnings : none);
}

}  // namespace

// Called from Python without an argument, to_cif rounds by the rule of 19.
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
