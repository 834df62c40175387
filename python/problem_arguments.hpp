// The arguments of latfit.Problem turned into what the cards hold: columns of float32 values,
// ISYM, ICORR, numbers of single precision, the title's bytes. What cannot be turned raises
// TypeError or ValueError, with the message the caller sees.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace latfit::python {

namespace py = pybind11;

using Column = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The values of `value` (an array, a sequence or, where `broadcast` is given, one number for
// every reflection) as a column of single-precision numbers.
Column column_of(py::handle value, const std::string& name,
                 std::optional<py::ssize_t> broadcast = std::nullopt);
std::span<const float> span_of(const Column& column);

// A number of single precision for the field `name`; ValueError when it is not finite or lies
// beyond single precision.
float single(double value, const std::string& name);

// A crystal system's name or ISYM number as ISYM.
std::int32_t system_code(py::handle system);

// ICORR of the control card: < 0 the Q correction, n > 0 the zero in at most n cycles, 0 none;
// from "q", "zero" with `cycles` (10 when None), None, or a card's ICORR.
std::int32_t correction_code(py::handle correction, py::handle cycles);

// The title's bytes: text in UTF-8 (undecodable bytes read from a file kept as they were).
std::string title_of(py::handle title);

}  // namespace latfit::python
