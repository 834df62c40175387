// latfit.Problem: built from columns of numbers under the card rules, read-only afterwards,
// equal to another when every value is the same bit for bit, and pickled by its values.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <charconv>  // for the shortest digits of a float
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings.hpp"
#include "lattice/crystal_system.hpp"
#include "problem_arguments.hpp"
#include "problem_columns.hpp"
#include "problem_source.hpp"
#include "value_state.hpp"

namespace latfit::python {

namespace {

using namespace pybind11::literals;

// The title's 80 bytes as text, blanks at the right dropped.
std::string title_text(const lattice::Problem& problem) {
  // The view looks into the Problem's own title, so nothing is copied while the blanks are
  // dropped. Only those at the right go: two blanks, "AB" and 76 blanks come out as the two blanks
  // and "AB", and a card of blanks comes out empty.
  std::string_view title(problem.title.data(), problem.title.size());
  while (!title.empty() && title.back() == ' ') title.remove_suffix(1);
  return py::bytes(title.data(), title.size())
      .attr("decode")("utf-8", "surrogateescape")
      .cast<std::string>();
}

// PyErr_WarnEx returns nonzero when Python's warning filter turns the warning into an exception.
// The Python error is then already set and has to travel on as error_already_set; going on as if
// nothing had happened would return a value with an error pending.
void warn(const std::string& message) {
  if (PyErr_WarnEx(module_types().data_warning.ptr(), message.c_str(), 1) != 0)
    throw py::error_already_set();
}

// The positions joined by commas, at most ten of them, so that a long column cannot flood the
// message: twelve positions from 0 to 11 give "0, 1, 2, 3, 4, 5, 6, 7, 8, 9, ...".
std::string list_of(const std::vector<std::size_t>& positions) {
  std::string text;
  for (std::size_t i = 0; i < positions.size() && i < 10; ++i)
    text += (i == 0 ? "" : ", ") + std::to_string(positions[i]);
  // The dots appear only from the eleventh position on; exactly ten are listed without them.
  if (positions.size() > 10) text += ", ...";
  return text;
}

// The constructor behind Problem(...). The arguments are first turned into columns and settings,
// problem_from_columns then applies the card rules, and the warnings come last, from what it
// reports as left out. An error at any step leaves no Problem behind.
ProblemHandle make_problem(const py::object& h, const py::object& k, const py::object& l,
                           const py::object& two_theta, const py::object& system, double wavelength,
                           const py::object& sigma, double wavelength_sigma,
                           const py::object& wavelengths, double zero, const py::object& correction,
                           const py::object& cycles, const py::object& title) {
  // two_theta is converted first because its length n sets the pace: the other columns are
  // measured against it, and a single sigma or wavelength is spread over n reflections.
  const Column tt = column_of(two_theta, "two_theta");
  const py::ssize_t n = tt.size();
  const Column ch = column_of(h, "h"), ck = column_of(k, "k"), cl = column_of(l, "l");
  // Compared here, before the builder does it again column by column, so that one message can give
  // all four lengths.
  if (ch.size() != n || ck.size() != n || cl.size() != n)
    throw py::value_error("h, k, l and two_theta have " + std::to_string(ch.size()) + ", " +
                          std::to_string(ck.size()) + ", " + std::to_string(cl.size()) + " and " +
                          std::to_string(n) + " values: one for each reflection in each");
  // These optionals own the converted arrays until the function returns. They stand outside the
  // ifs because the spans taken from them below would dangle if the arrays ended with the if
  // blocks.
  std::optional<Column> cs, cw;
  if (!sigma.is_none()) cs = column_of(sigma, "sigma", n);
  if (!wavelengths.is_none()) cw = column_of(wavelengths, "wavelengths", n);

  lattice::Settings settings;
  settings.ISYM = system_code(system);
  settings.ICORR = correction_code(correction, cycles);
  settings.wavelength = single(wavelength, "wavelength");
  settings.wavelength_sigma = single(wavelength_sigma, "wavelength_sigma");
  settings.zero_shift = single(zero, "zero");
  const std::string title_bytes = title_of(title);
  // ReflectionColumns borrows: each span points into a Column held above, which must stay alive
  // until problem_from_columns has returned. The two empty spans mean "not given", which the
  // builder reads as 0.1 degrees and the control card's wavelength.
  ReflectionColumns columns{span_of(ch), span_of(ck), span_of(cl), span_of(tt), {}, {}};
  if (cs) columns.sigma = span_of(*cs);
  if (cw) columns.wavelength = span_of(*cw);
  // A lambda called on the spot lets `built` be initialised from inside a try block, so that only
  // the builder's invalid_argument is turned into a ValueError, with its text unchanged.
  ProblemFromColumns built = [&] {
    try {
      return problem_from_columns(title_bytes, settings, columns);
    } catch (const std::invalid_argument& e) {
      throw py::value_error(e.what());
    }
  }();
  // Raised after the build, since only the builder knows which reflections it dropped. The
  // positions count from 0 in the caller's own columns, not among the reflections kept.
  if (!built.without_angle.empty())
    warn(std::to_string(built.without_angle.size()) +
         " reflection(s) with two_theta <= 0 left out, as a card without an angle is (at " +
         list_of(built.without_angle) + ")");
  // cards_with_angle goes on counting after the storage is full, which is what makes this test
  // possible: 250 positive angles give "only the first 200 of 250 reflections are used".
  if (built.problem.cards_with_angle > lattice::kReflectionCapacity)
    warn("only the first " + std::to_string(lattice::kReflectionCapacity) + " of " +
         std::to_string(built.problem.cards_with_angle) + " reflections are used");
  // A plain make_shared carries no ProblemSource, so source_of gives null for this Problem and it
  // pickles as bare bytes.
  return std::make_shared<lattice::Problem>(built.problem);
}

// Without a precision, to_chars writes the fewest digits that read back as the same float, so a
// wavelength given as 1.5406 prints as 1.5406 and not with the tail its double would show. It
// writes no terminating zero; the end pointer it returns bounds the string.
std::string shortest(float x) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, x).ptr);
}

// One column of the reflections, copied: the Problem stays as it is.
template <class Member>
py::array_t<float> reflection_column(const lattice::Problem& p, Member member) {
  // The array is sized by reflection_count and filled by walking reflections() through a bare
  // pointer, so the two must agree in number.
  py::array_t<float> out(p.reflection_count);
  float* data = out.mutable_data();
  for (const lattice::Reflection& r : p.reflections()) *data++ = member(r);
  return out;
}

// The sign of ICORR alone decides: -1 gives "q", 10 gives "zero", and 0 gives a null pointer,
// which the caller has to test before making a Python string of it.
const char* correction_name(std::int32_t ICORR) {
  return ICORR < 0 ? "q" : ICORR > 0 ? "zero" : nullptr;
}

// Gives, for example, <latfit.Problem 'Quartz' hexagonal, 12 reflections, wavelength 1.5406, zero
// from 0 in at most 10 cycles>. The title passes through Python's own repr, so that quotes and
// control characters in it are escaped.
std::string problem_repr(const lattice::Problem& p) {
  const lattice::CrystalSystem* system = lattice::crystal_system(p.settings.ISYM);
  std::string text =
      "<latfit.Problem " + py::repr(py::str(title_text(p))).cast<std::string>() + " ";
  // crystal_system gives null for a number that names no system, and the number itself is then
  // shown, as in "ISYM 12".
  text += system ? std::string(system->lower_name) : "ISYM " + std::to_string(p.settings.ISYM);
  text += ", " + std::to_string(p.reflection_count) + " reflections, wavelength " +
          shortest(p.settings.wavelength);
  if (p.settings.ICORR < 0) text += ", Q correction";
  if (p.settings.ICORR > 0)
    text += ", zero from " + shortest(p.settings.zero_shift) + " in at most " +
            std::to_string(p.settings.ICORR) + " cycles";
  return text + ">";
}

constexpr const char* kProblemDoc =
    R"(An indexed powder pattern to refine: reflections and the control card's settings.

Problem(h, k, l, two_theta, *, system, wavelength, sigma=None, wavelength_sigma=0.0,
        wavelengths=None, zero=0.0, correction=None, cycles=None, title="")

h, k, l, two_theta (degrees): one value per reflection, numpy arrays or sequences. Values
are kept in single precision, as a card's are read: give float32 arrays to keep them bit for
bit; float64 values are rounded to the nearest float32.
system: a crystal system's name ("triclinic", "monoclinic-c", "monoclinic-b", "monoclinic-a",
    "orthorhombic", "tetragonal", "hexagonal", "rhombohedral", "cubic") or its ISYM number.
wavelength, wavelength_sigma (Angstrom): the control card's wavelength and its e.s.d.
sigma: the e.s.d.s of 2-theta (degrees), one for all or one each; None or <= 0 is 0.1.
wavelengths: a wavelength of each reflection's own; None or <= 0 is `wavelength`.
zero: the starting (or, without its refinement, the fixed) 2-theta zero, degrees.
correction: "zero" (refine the 2-theta zero, in at most `cycles` cycles, 10 by default), "q"
    (refine a correction to Q proportional to sin^2 2-theta), None, or a card's ICORR.

As on a card deck, a reflection whose 2-theta is not positive is left out (with a
DataWarning) and only the first 200 are used. ValueError is raised for what no card holds:
columns of different lengths, a value that is not finite, an unknown crystal system.)";

}  // namespace

// The class is held by ProblemHandle, a shared_ptr, so Python and a Result can share one Problem
// and the source in its deleter goes with it. Every property is read-only; the hash depends on
// that, because a Problem used as a dictionary key must not change.
void bind_problem(py::module_& m) {
  py::class_<lattice::Problem, ProblemHandle> cls(m, "Problem", kProblemDoc);
  // Before the methods, whose signatures name the class.
  cls.attr("__module__") = "latfit";
  cls.def(py::init(&make_problem), "h"_a, "k"_a, "l"_a, "two_theta"_a, py::kw_only(), "system"_a,
          "wavelength"_a, "sigma"_a = py::none(), "wavelength_sigma"_a = 0.0,
          "wavelengths"_a = py::none(), "zero"_a = 0.0, "correction"_a = py::none(),
          "cycles"_a = py::none(), "title"_a = "");

  cls.def_property_readonly("title", &title_text, "The title card, blanks at the right dropped.");
  cls.def_property_readonly(
      "system",
      [](const lattice::Problem& p) -> py::object {
        const lattice::CrystalSystem* system = lattice::crystal_system(p.settings.ISYM);
        return system ? py::str(std::string(system->lower_name)) : py::object(py::none());
      },
      "The crystal system's name, or None for an ISYM that names none (read from a file).");
  cls.def_property_readonly(
      "isym", [](const lattice::Problem& p) { return p.settings.ISYM; },
      "The control card's ISYM.");
  cls.def_property_readonly(
      "icorr", [](const lattice::Problem& p) { return p.settings.ICORR; },
      "The control card's ICORR.");
  cls.def_property_readonly(
      "correction",
      [](const lattice::Problem& p) -> py::object {
        const char* name = correction_name(p.settings.ICORR);
        return name ? py::str(name) : py::object(py::none());
      },
      "'zero', 'q' or None: what is refined besides the tensor.");
  cls.def_property_readonly(
      "cycles",
      [](const lattice::Problem& p) -> py::object {
        // ICORR serves as both the kind of correction and the cycle limit, so 10 is returned as
        // 10, while the Q correction's negative value and 0 give None.
        return p.settings.ICORR > 0 ? py::int_(p.settings.ICORR) : py::object(py::none());
      },
      "The most cycles of the zero's refinement, or None.");
  cls.def_property_readonly("wavelength", [](const lattice::Problem& p) {
    // Widening to double is exact, but it shows the rounding to single precision: a wavelength
    // given as 0.1 comes back as 0.10000000149011612.
    return static_cast<double>(p.settings.wavelength);
  });
  cls.def_property_readonly("wavelength_sigma", [](const lattice::Problem& p) {
    return static_cast<double>(p.settings.wavelength_sigma);
  });
  cls.def_property_readonly(
      "zero", [](const lattice::Problem& p) { return static_cast<double>(p.settings.zero_shift); },
      "The starting 2-theta zero, degrees.");
  cls.def_property_readonly(
      "cards_with_angle", [](const lattice::Problem& p) { return p.cards_with_angle; },
      "Reflections with a positive 2-theta, those beyond the 200 used included.");
  // Counts the reflections stored, which can be fewer than cards_with_angle: 250 positive angles
  // give a length of 200.
  cls.def("__len__", [](const lattice::Problem& p) { return p.reflection_count; });

  // The helper uses cls by reference only while the class is being bound. The getter it registers
  // lives on, so that one captures `member` by value. Each access makes a new array, and writing
  // to it does not touch the Problem.
  const auto column = [&](const char* name, auto member, const char* doc) {
    cls.def_property_readonly(
        name, [member](const lattice::Problem& p) { return reflection_column(p, member); }, doc);
  };
  column(
      "h", [](const lattice::Reflection& r) { return r.hkl[0]; },
      "h of each reflection used (float32).");
  column(
      "k", [](const lattice::Reflection& r) { return r.hkl[1]; },
      "k of each reflection used (float32).");
  column(
      "l", [](const lattice::Reflection& r) { return r.hkl[2]; },
      "l of each reflection used (float32).");
  column(
      "two_theta", [](const lattice::Reflection& r) { return r.two_theta_obs; },
      "The observed 2-theta of each reflection used, degrees (float32).");
  column(
      "sigma", [](const lattice::Reflection& r) { return r.sigma_two_theta; },
      "The e.s.d. of each 2-theta, degrees (float32).");
  column(
      "q_factor", [](const lattice::Reflection& r) { return r.q_factor; },
      "4 / lambda**2 of each reflection's wavelength (float32).");

  // With is_operator, comparing with an object of another type gives NotImplemented, so Python
  // answers False instead of raising TypeError.
  cls.def(
      "__eq__",
      [](const lattice::Problem& a, const lattice::Problem& b) {
        // The identity test saves building two states when both names refer to the same Problem.
        return &a == &b || problem_state(a) == problem_state(b);
      },
      py::is_operator());
  // Hashes the same bytes that __eq__ compares, so equal Problems have equal hashes. The source is
  // in neither: the same values read from two paths are equal. A change to one of the two methods
  // has to be made in both.
  cls.def("__hash__",
          [](const lattice::Problem& p) { return py::hash(py::bytes(problem_state(p))); });
  cls.def("__repr__", &problem_repr);
  // A Problem read from a file keeps its path and warnings through a pickle.
  cls.def(py::pickle(
      [](const ProblemHandle& p) -> py::object {
        // The state has two shapes, told apart on loading by type: bare bytes for a Problem
        // without a source, or a tuple of the bytes, the path and the warnings.
        py::bytes values(problem_state(*p));
        const ProblemSource* source = source_of(p);
        if (source == nullptr) return values;
        py::list warnings;
        // Each warning is flattened to plain numbers, so the pickle needs no Python class for it.
        // The order of the five is the order in which the loading function reads t[0] to t[4].
        for (const lattice::DataWarning& w : source->warnings)
          warnings.append(
              py::make_tuple(static_cast<int>(w.kind), w.line, w.value, w.count, w.other_line));
        return py::make_tuple(values, source->path, warnings);
      },
      [](const py::object& state) {
        // Turns an invalid_argument thrown while the state is read into ValueError. The
        // value_error thrown inside the block is not an invalid_argument and passes through
        // unchanged.
        try {
          if (py::isinstance<py::bytes>(state))
            return std::make_shared<lattice::Problem>(
                problem_from_state(std::string_view(state.cast<py::bytes>())));
          // Anything that is not bytes is taken as the three-part tuple.
          const auto parts = state.cast<py::tuple>();
          if (parts.size() != 3) throw py::value_error("not the state of a latfit.Problem");
          ProblemSource source{parts[1].cast<std::string>(), {}};
          for (const py::handle w : parts[2].cast<py::list>()) {
            const auto t = w.cast<py::tuple>();
            source.warnings.push_back({static_cast<lattice::DataWarningKind>(t[0].cast<int>()),
                                       t[1].cast<std::int64_t>(), t[2].cast<float>(),
                                       t[3].cast<std::int64_t>(), t[4].cast<std::int64_t>()});
          }
          // Rebuilt through problem_with_source rather than make_shared, so that source_of finds
          // the path and warnings on the loaded Problem and it can be pickled again in the same
          // shape.
          return problem_with_source(
              problem_from_state(std::string_view(parts[0].cast<py::bytes>())), std::move(source));
        } catch (const std::invalid_argument& e) {
          throw py::value_error(e.what());
        }
      }));
}

}  // namespace latfit::python
