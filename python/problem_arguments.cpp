/*
 * Turns the arguments of a Python call into the single-precision values and card codes that a
 * problem is made of. Each function stands alone and shares no state: it checks one argument and
 * either returns the converted value or raises a TypeError or ValueError quoting what was given.
 * Numbers too large for a float are refused rather than turned infinite, and names such as 'zero'
 * become the integers a card would carry.
 */
#include "problem_arguments.hpp"

#include <pybind11/numpy.h>

#include <cctype>  // for tolower
#include <cmath>   // for isfinite, isnan, fabs
#include <limits>

#include "lattice/crystal_system.hpp"

namespace latfit::python {

namespace {

// A whole number (a Python or a numpy integer, not a bool) as long long; nullopt for anything
// else and for one beyond long long.
std::optional<long long> whole_number(py::handle x) {
  // A Python bool is an int and would pass the index check, so it is tested for first. A float
  // such as 3.0 has no __index__ and is refused too.
  if (PyBool_Check(x.ptr()) || !PyIndex_Check(x.ptr())) return std::nullopt;
  const py::object index = py::reinterpret_steal<py::object>(PyNumber_Index(x.ptr()));
  if (!index) throw py::error_already_set();
  int overflow = 0;
  // On overflow this sets the flag without raising a Python error, so there is nothing to clear
  // before returning nullopt.
  const long long value = PyLong_AsLongLongAndOverflow(index.ptr(), &overflow);
  if (overflow != 0) return std::nullopt;
  return value;
}

}  // namespace

// The span points into the column's own buffer, so the column must outlive it.
std::span<const float> span_of(const Column& column) {
  return {column.data(), static_cast<std::size_t>(column.size())};
}

// NaN needs its own test because it compares false with every limit. 1e39 is refused, while a tiny
// value such as 1e-50 passes and becomes 0.
float single(double value, const std::string& name) {
  if (std::isnan(value)) throw py::value_error(name + " is NaN");
  if (!std::isfinite(value)) throw py::value_error(name + " is infinite");
  if (std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    throw py::value_error(name + " = " + py::repr(py::float_(value)).cast<std::string>() +
                          " lies beyond single precision");
  return static_cast<float>(value);
}

Column column_of(py::handle value, const std::string& name, std::optional<py::ssize_t> broadcast) {
  const py::module_ np = py::module_::import("numpy");
  py::array a = np.attr("asarray")(value);
  // Judged by the array's type, not its values: booleans, complex numbers, strings and object
  // arrays are refused, and integers are accepted.
  const char kind = a.dtype().kind();
  if (kind != 'f' && kind != 'i' && kind != 'u')
    throw py::type_error(name + " must hold numbers, not " +
                         py::str(a.dtype()).cast<std::string>());
  // A lone number is repeated to the wanted length: 1.54 with a broadcast of 3 gives three times
  // 1.54. Without a broadcast it fails the next test.
  if (a.ndim() == 0 && broadcast) a = np.attr("broadcast_to")(a, *broadcast);
  if (a.ndim() != 1)
    throw py::value_error(name + " must be one-dimensional, not of shape " +
                          py::str(a.attr("shape")).cast<std::string>());
  // A finite double beyond the largest float would turn infinite in the cast.
  if (kind == 'f' && a.itemsize() > 4) {
    // Only finite values are tested, so NaN and infinity pass through here, unlike in single().
    // Integer columns skip the test, as even 64-bit integers lie far below a float's limit.
    const py::array beyond = np.attr("logical_and")(
        np.attr("isfinite")(a),
        np.attr("greater")(np.attr("abs")(a), std::numeric_limits<float>::max()));
    if (beyond.attr("any")().cast<bool>()) {
      // On an array of booleans argmax gives the first true one, so the message names the first
      // offending element.
      const auto i = beyond.attr("argmax")().cast<py::ssize_t>();
      throw py::value_error(name + "[" + std::to_string(i) +
                            "] = " + py::repr(a.attr("__getitem__")(i)).cast<std::string>() +
                            " lies beyond single precision");
    }
  }
  return Column::ensure(a.attr("astype")(np.attr("float32")));
}

std::int32_t system_code(py::handle system) {
  if (py::isinstance<py::str>(system)) {
    std::string name = system.cast<std::string>();
    for (char& c : name)
      c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Upper case and underscores were evened out above, so the table's names must be lower case
    // with hyphens. The entry is dereferenced unchecked: each number from 1 to 9 must have one.
    for (std::int32_t ISYM = 1; ISYM <= 9; ++ISYM)
      if (lattice::crystal_system(ISYM)->lower_name == name) return ISYM;
  } else if (const auto code = whole_number(system)) {
    // A whole number outside 1 to 9 falls through to the ValueError below, which lists the names.
    if (*code >= 1 && *code <= 9) return static_cast<std::int32_t>(*code);
  } else if (PyBool_Check(system.ptr()) || !PyIndex_Check(system.ptr())) {
    throw py::type_error("system must be a crystal system's name or its ISYM number, not " +
                         py::repr(system).cast<std::string>());
  }
  std::string names;
  for (std::int32_t ISYM = 1; ISYM <= 9; ++ISYM)
    names +=
        std::string(ISYM == 1 ? "" : ", ") + std::string(lattice::crystal_system(ISYM)->lower_name);
  throw py::value_error("unknown crystal system " + py::repr(system).cast<std::string>() +
                        ": one of " + names + ", or ISYM 1 to 9");
}

// Gives the card's ICORR: 0 for None, -1 for 'q', and for 'zero' the number of cycles, 10 if not
// given. So 'zero' with cycles=5 returns 5, the same as passing 5 itself. Unlike system names,
// these words must match exactly.
std::int32_t correction_code(py::handle correction, py::handle cycles) {
  const bool zero = py::isinstance<py::str>(correction) && correction.cast<std::string>() == "zero";
  if (!cycles.is_none() && !zero)
    throw py::value_error("cycles counts the zero's refinement cycles: give correction='zero'");
  if (zero) {
    if (cycles.is_none()) return 10;
    const auto n = whole_number(cycles);
    // The most the card's five columns hold.
    if (!n || *n < 1 || *n > 99999)
      throw py::value_error("cycles must be a whole number from 1 to 99999, not " +
                            py::repr(cycles).cast<std::string>());
    return static_cast<std::int32_t>(*n);
  }
  if (correction.is_none()) return 0;
  if (py::isinstance<py::str>(correction) && correction.cast<std::string>() == "q") return -1;
  // The limits are what five columns can hold, the minus sign taking one of them.
  if (const auto code = whole_number(correction); code && *code >= -9999 && *code <= 99999)
    return static_cast<std::int32_t>(*code);
  throw py::value_error(
      "correction must be 'zero', 'q', None or a card's ICORR (-9999 to 99999), not " +
      py::repr(correction).cast<std::string>());
}

std::string title_of(py::handle title) {
  // Bytes are taken unchanged. Text becomes UTF-8, and surrogateescape turns a character such as
  // U+DCE9 back into the single byte E9, where strict encoding would raise.
  if (py::isinstance<py::bytes>(title)) return title.cast<std::string>();
  if (py::isinstance<py::str>(title))
    return title.attr("encode")("utf-8", "surrogateescape").cast<std::string>();
  throw py::type_error("title must be text, not " + py::repr(title).cast<std::string>());
}

}  // namespace latfit::python
