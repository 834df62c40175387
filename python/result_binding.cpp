// latfit.Result: a solved problem. Its figures are made when first asked for, so that solve
// costs little more than the C++ solve: the numpy arrays, the named tuples and the cell's s.u.s
// (propagated in double from the run's floats) are built on first access and then kept.
#include <pybind11/numpy.h>

#include <array>
#include <cstdio>  // for snprintf
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "analysis/cell_uncertainty.hpp"
#include "bindings.hpp"
#include "float32_figures.hpp"
#include "lattice/crystal_system.hpp"
#include "listing/note_lines.hpp"
#include "notation/cell_names.hpp"
#include "notation/su_notation.hpp"
#include "numpy_arrays.hpp"
#include "result_object.hpp"
#include "value_state.hpp"

namespace latfit::python {

namespace {

using namespace pybind11::literals;

// The layout of a Result's pickled state: (1, problem).
constexpr int kResultStateVersion = 1;

// A row of the observation table as numpy lays it out.
struct TableRecord {
  // The table property fills these by position, so the order must match its initialiser;
  // exchanging two of the floats would compile and put figures under the wrong names.
  std::int32_t h, k, l;
  float two_theta_obs, two_theta_true, two_theta_calc, delta_two_theta, sigma_two_theta,
      delta_over_sigma, d_obs, d_calc, q_calc;
};

// Makes a Cell tuple of either the values or their s.u.s. A value is always a float; an s.u. that
// is absent stays None, so it cannot be mistaken for an s.u. of zero.
py::object cell_tuple(const analysis::CellWithUncertainty& cell, bool su) {
  py::tuple values(analysis::cell_parameter_count);
  for (std::size_t i = 0; i < analysis::cell_parameter_count; ++i) {
    const analysis::CellValue& v = cell.parameter[i];
    py::object x = py::none();
    if (!su)
      x = py::float_(v.value);
    else if (v.su)
      x = py::float_(*v.su);
    values[i] = x;
  }
  // The star unpacks the tuple into separate positional arguments, one for each field of Cell.
  return module_types().cell(*values);
}

// Shows the stop reason, or else the system, the free cell parameters and the fit. The cell comes
// from r.cells(), so the first repr may have to do that calculation.
std::string result_repr(const ResultObject& r) {
  const lattice::Solution& s = r.solved->solution;
  // A stopped run returns here, before the cell and the fit are read.
  if (s.stop != lattice::Stop::none)
    return "<latfit.Result stopped: " + std::string(lattice::describe(s.stop)) + ">";
  const lattice::CrystalSystem* system = lattice::crystal_system(r.solved->problem->settings.ISYM);
  std::string text = "<latfit.Result " + std::string(system->lower_name);
  const analysis::CellWithUncertainty& cell = r.cells().direct;
  const notation::SuNotation notation{notation::SuRule::rule_of_19, 6};
  for (std::size_t i = 0; i < analysis::cell_parameter_count; ++i) {
    const analysis::CellValue& v = cell.parameter[i];
    // Only free parameters are shown: b of a tetragonal cell repeats a, and its angles are fixed,
    // so none of these appear.
    if (v.constraint != analysis::Constraint::free) continue;
    text += " " + std::string(notation::kCellParameterNames[i].name) + "=" +
            notation::format_with_su(v.value, v.su.value_or(0.0), notation);
  }
  const lattice::FitStatistics& fit = s.table.fit;
  char error_of_fit[32];
  // Three significant digits: 0.98765 prints as 0.988.
  std::snprintf(error_of_fit, sizeof error_of_fit, "%.3g", static_cast<double>(fit.error_of_fit));
  const std::int32_t dof = fit.degrees_of_freedom;
  return text + ", error of fit " + error_of_fit + ", " + std::to_string(dof) +
         (dof == 1 ? " degree" : " degrees") + " of freedom>";
}

constexpr const char* kResultDoc = R"(A solved problem: latfit.solve(problem).

A run that stops (too few reflections, a singular matrix) is a Result too: its `status` is 1,
`stop` says why, and the figures it did not reach are None. Values that are the run's own
single-precision figures come as float32 (the tensor, its covariance, the table); the cell and
its s.u.s are propagated in double from them, as float64 and Python floats.)";

}  // namespace

// Guards the figures taken from the refinement and the observation table. The cell properties do
// not use it: they ask for a run with no stop at all.
bool refinement_ended(const lattice::Solution& s) {
  return lattice::reached_table(s.stop);
}

void bind_result(py::module_& m) {
  // The layout must be known to numpy before the table property makes its first array of
  // TableRecord.
  PYBIND11_NUMPY_DTYPE(TableRecord, h, k, l, two_theta_obs, two_theta_true, two_theta_calc,
                       delta_two_theta, sigma_two_theta, delta_over_sigma, d_obs, d_calc, q_calc);
  // Bound before Result, so that the type is already known when the float32 property that returns
  // it is defined.
  bind_float32_figures(m);

  py::class_<ResultObject> cls(m, "Result", kResultDoc);
  // Before the methods, whose signatures name the class.
  cls.attr("__module__") = "latfit";
  cls.def_property_readonly("problem", [](const ResultObject& r) {
    // The class is held by a pointer to a non-const Problem, hence the cast. Python gets the very
    // Problem that was solved, not a copy, so its source stays reachable; the const is respected
    // because the bound class offers no way to change it.
    return std::const_pointer_cast<lattice::Problem>(r.solved->problem);
  });
  cls.def_property_readonly(
      "status", [](const ResultObject& r) { return lattice::succeeded(r.solution()) ? 0 : 1; },
      "The program's exit status for this problem: 0 normal end, 1 stopped or no valid cell.");
  cls.def_property_readonly(
      "stop",
      [](const ResultObject& r) -> py::object {
        // A stop is looked for first; an invalid cell is reported only for a run that went through
        // to the end.
        const lattice::Solution& s = r.solution();
        if (s.stop != lattice::Stop::none) return py::str(std::string(lattice::describe(s.stop)));
        if (s.invalid_cell) return py::str(lattice::describe(*s.invalid_cell));
        return py::none();
      },
      "Why the run stopped or gave no valid cell, or None after a normal end.");

  // Registers one of the four cell properties. The two flags are captured by value because the
  // getter outlives this call.
  const auto cell = [&](const char* name, bool direct, bool su, const char* doc) {
    cls.def_property_readonly(
        name,
        [direct, su](const ResultObject& r) -> py::object {
          if (r.solution().stop != lattice::Stop::none) return py::none();
          const analysis::CellUncertainty& c = r.cells();
          // The tuple is made anew at each access; the figures in it come from r.cells().
          return cell_tuple(direct ? c.direct : c.reciprocal, su);
        },
        doc);
  };
  cell("cell", true, false, "Cell(a, b, c, alpha, beta, gamma, volume): Angstrom, degrees.");
  cell("cell_su", true, true,
       "The cell's standard uncertainties; None for a value the crystal system fixes, and for "
       "all without degrees of freedom. A tied value (b = a) has its governor's.");
  cell("reciprocal_cell", false, false, "a*, b*, c* (1/Angstrom), alpha*, beta*, gamma*, V*.");
  cell("reciprocal_cell_su", false, true, "");
  cls.def_property_readonly(
      "cell_covariance",
      [](const ResultObject& r) -> py::object {
        if (r.solution().stop != lattice::Stop::none) return py::none();
        return r.cached(r.cell_covariance_, [&]() -> py::object {
          // The covariance is optional, and its absence becomes None rather than a matrix of
          // zeros, which would read as perfect certainty.
          const auto& covariance = r.cells().direct.covariance;
          if (!covariance) return py::none();
          // Seven each way: the six cell parameters and the volume. The loops below use the same
          // number.
          py::array_t<double> out({7, 7});
          for (py::ssize_t i = 0; i < 7; ++i)
            for (py::ssize_t j = 0; j < 7; ++j)
              out.mutable_at(i, j) =
                  (*covariance)[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
          // Kept and shared between accesses, hence read-only.
          return read_only(std::move(out));
        });
      },
      "Of a b c alpha beta gamma V (float64, angles in degrees); None without degrees of "
      "freedom.");

  cls.def_property_readonly(
      "reciprocal_tensor",
      [](const ResultObject& r) -> py::object {
        if (!refinement_ended(r.solution())) return py::none();
        return r.cached(r.reciprocal_tensor_,
                        [&] { return floats(r.solution().refinement.reciprocal_tensor); });
      },
      "g11 g22 g33 g12 g13 g23 (1/Angstrom**2, float32).");
  cls.def_property_readonly(
      "covariance",
      [](const ResultObject& r) -> py::object {
        if (!refinement_ended(r.solution())) return py::none();
        return r.cached(r.covariance_, [&] { return floats(r.solution().correction.covariance); });
      },
      "s**2 Inv, 7 x 7 over g11 .. g23 and the correction parameter (float32), before the "
      "wavelength's widening.");
  cls.def_property_readonly(
      "zero",
      [](const ResultObject& r) -> py::object {
        if (!refinement_ended(r.solution())) return py::none();
        const lattice::Settings& settings = r.solved->problem->settings;
        // Only a positive ICORR refines the zero. With the Q correction or none, the starting
        // value was also the one used, so it is read from the settings.
        const float zero =
            settings.ICORR > 0 ? r.solution().refinement.zero_shift : settings.zero_shift;
        return py::float_(static_cast<double>(zero));
      },
      "The 2-theta zero, degrees: refined, or as given.");
  // The run has one correction parameter and one e.s.d. for it, and the sign of ICORR says which
  // property that belongs to. With ICORR 10, zero_su gives the number and q_correction_su gives
  // None; with -1 it is the other way round. Without degrees of freedom both are None, as there is
  // no scatter to estimate an e.s.d. from.
  const auto correction_su = [](const ResultObject& r, bool zero) -> py::object {
    const lattice::Settings& settings = r.solved->problem->settings;
    if (!refinement_ended(r.solution()) || (zero ? settings.ICORR <= 0 : settings.ICORR >= 0) ||
        r.solution().table.fit.degrees_of_freedom <= 0)
      return py::none();
    return py::float_(static_cast<double>(r.solution().correction.correction_sigma));
  };
  // correction_su is a local of this function, so the getter takes a copy; a reference would
  // dangle once the binding is done.
  cls.def_property_readonly(
      "zero_su", [correction_su](const ResultObject& r) { return correction_su(r, true); },
      "The refined zero's e.s.d., degrees; None when it is not refined.");
  cls.def_property_readonly(
      "q_correction",
      [](const ResultObject& r) -> py::object {
        // The coefficient exists only for a negative ICORR; at 0 or above None is returned, so
        // that a number never suggests a correction that was not refined.
        if (!refinement_ended(r.solution()) || r.solved->problem->settings.ICORR >= 0)
          return py::none();
        return py::float_(static_cast<double>(r.solution().refinement.correction));
      },
      "The Q correction's coefficient, or None when it is not refined.");
  cls.def_property_readonly("q_correction_su", [correction_su](const ResultObject& r) {
    return correction_su(r, false);
  });
  cls.def_property_readonly(
      "cycles", [](const ResultObject& r) { return r.solution().refinement.cycles.size(); },
      "The cycles of the zero's refinement that were run.");

  cls.def_property_readonly(
      "table",
      [](const ResultObject& r) -> py::object {
        if (!refinement_ended(r.solution())) return py::none();
        return r.cached(r.table_, [&] {
          const auto rows = r.solution().table.rows();
          // Sized from the same rows the loop walks, so the bare pointer ends just past the last
          // record.
          py::array_t<TableRecord> table(static_cast<py::ssize_t>(rows.size()));
          TableRecord* out = table.mutable_data();
          for (const lattice::ObservationRow& row : rows)
            *out++ = {row.hkl[0],          row.hkl[1],          row.hkl[2],
                      row.two_theta_obs,   row.two_theta_true,  row.two_theta_calc,
                      row.delta_two_theta, row.sigma_two_theta, row.delta_over_sigma,
                      row.d_obs,           row.d_calc,          row.q_calc};
          // Read-only because every access returns this one array.
          return read_only(std::move(table));
        });
      },
      "The observed and calculated angles, a numpy structured array (float32 fields): h k l "
      "two_theta_obs two_theta_true two_theta_calc delta_two_theta sigma_two_theta "
      "delta_over_sigma d_obs d_calc q_calc.");
  cls.def_property_readonly(
      "fit",
      [](const ResultObject& r) -> py::object {
        if (!refinement_ended(r.solution())) return py::none();
        const lattice::FitStatistics& f = r.solution().table.fit;
        // The floats are widened to double without loss, and degrees_of_freedom stays an integer.
        // The arguments are positional, so they follow the order of the Fit tuple's fields.
        return module_types().fit(static_cast<double>(f.error_of_fit), f.degrees_of_freedom,
                                  static_cast<double>(f.unit_weight_variance),
                                  static_cast<double>(f.mean_delta_two_theta),
                                  static_cast<double>(f.mean_delta_q));
      },
      "Fit(error_of_fit, degrees_of_freedom, unit_weight_variance, mean_delta_two_theta, "
      "mean_delta_q).");
  cls.def_property_readonly(
      "notes",
      [](const ResultObject& r) {
        // A new list at each access, so a caller may change it without affecting the Result.
        py::list notes;
        for (const numeric::Note& note : r.solution().notes) {
          // The text is laid out for the screen: the line end is taken off here, CR and LF in any
          // number, and the blanks at the left are cut below.
          std::string line = listing::note_line(note);
          while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
          notes.append(py::str(line.substr(line.find_first_not_of(' '))));
        }
        return notes;
      },
      "What the checked square roots and arcsines reported, as the screen shows it.");
  // Shares ownership of the solved run, so the figures remain usable after the Result itself is
  // gone.
  cls.def_property_readonly(
      "float32", [](const ResultObject& r) { return Float32Figures{r.solved}; },
      "The run's own single-precision figures, bit for bit (see Float32Figures).");

  // The analysis and file properties are added to this same class object by their own functions.
  bind_result_analysis(cls);
  bind_result_files(cls);

  cls.def("__repr__", &result_repr);
  // Solving is deterministic, so two Results are equal when their problems (and requests) are.
  cls.def(
      "__eq__",
      [](const ResultObject& a, const ResultObject& b) {
        // Results that share one run are equal at once; otherwise only the problems' bytes are
        // compared, and none of the solution's figures are looked at.
        return a.solved == b.solved ||
               problem_state(*a.solved->problem) == problem_state(*b.solved->problem);
      },
      py::is_operator());
  // Makes a Result unhashable: hash() raises TypeError, so it cannot be a dictionary key or a set
  // member, though its Problem can.
  cls.attr("__hash__") = py::none();
  // A Result pickles as the problem and the request that made it, and is solved again on load:
  // a few KB rather than the solution's 15. The first element numbers the state's layout, so
  // that options of the request can be added after the problem.
  cls.def(py::pickle(
      [](const ResultObject& r) {
        // The Problem goes in as an object and is pickled by its own rules, so its path and
        // warnings survive in a pickled Result too.
        return py::make_tuple(kResultStateVersion,
                              std::const_pointer_cast<lattice::Problem>(r.solved->problem));
      },
      [](const py::tuple& state) {
        // The order of the tests matters: the length first, so that both elements exist, then the
        // type of the first, so that the cast to int is made only on an int. A state with another
        // layout number is refused rather than misread.
        if (state.size() != 2 || !py::isinstance<py::int_>(state[0]) ||
            state[0].cast<int>() != kResultStateVersion ||
            !py::isinstance<lattice::Problem>(state[1]))
          throw py::value_error("not the state of a latfit.Result of this version");
        auto problem = state[1].cast<ProblemHandle>();
        std::shared_ptr<const Solved> solved;
        {
          // The solve runs without Python's global lock, so other threads can go on meanwhile.
          // Nothing in this block may touch a Python object: the Problem was taken out of the
          // state before it, and the lock is held again when the block ends, before the Result is
          // made.
          const py::gil_scoped_release unlocked;
          solved = std::make_shared<const Solved>(std::move(problem));
        }
        return ResultObject(std::move(solved));
      }));
}

}  // namespace latfit::python
