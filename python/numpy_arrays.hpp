// The numpy arrays and scalars the module hands out: new, read-only (they are kept and handed
// out again), float32 when they hold the run's own values.
#pragma once

#include <pybind11/numpy.h>

#include <algorithm>  // for copy_n
#include <array>
#include <utility>
#include <vector>

#include "numeric/matrix.hpp"

namespace latfit::python {

namespace py = pybind11;

template <class T>
py::array_t<T> read_only(py::array_t<T> a) {
  a.attr("setflags")(py::arg("write") = false);
  return a;
}

// A new float32 array of the values at `data`, in `shape`.
inline py::array_t<float> floats(const float* data, std::vector<py::ssize_t> shape) {
  py::array_t<float> out(std::move(shape));
  std::copy_n(data, out.size(), out.mutable_data());
  return read_only(std::move(out));
}
template <std::size_t N>
py::array_t<float> floats(const std::array<float, N>& values) {
  return floats(values.data(), {static_cast<py::ssize_t>(N)});
}
template <std::size_t R, std::size_t C>
py::array_t<float> floats(const numeric::Matrix<R, C>& m) {
  return floats(m.values.data(), {static_cast<py::ssize_t>(R), static_cast<py::ssize_t>(C)});
}

inline py::object float32(float x) {
  return py::module_::import("numpy").attr("float32")(static_cast<double>(x));
}

}  // namespace latfit::python
