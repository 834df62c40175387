// latfit.Float32Figures: the run's own single-precision figures, for comparing them bit for
// bit with the program's.
#include "float32_figures.hpp"

#include <array>

#include "numpy_arrays.hpp"

namespace latfit::python {

namespace {

// The run's float32 figures as the reports print them. A cell's nine values are kept as the
// computation makes them (edges along axes 1, 2, 3, the cosines of the angles between axes
// (1,2), (1,3), (2,3), then those angles) and printed as a b c cos α cos β cos γ α β γ, α
// lying between axes 2 and 3; the matrices of edges and cosines likewise.
constexpr std::array<std::size_t, 9> kPrintedCell = {0, 1, 2, 5, 4, 3, 8, 7, 6};

py::array_t<float> printed_cell(const std::array<float, 9>& cell) {
  std::array<float, 9> printed;
  for (std::size_t k = 0; k < 9; ++k) printed[k] = cell[kPrintedCell[k]];
  return floats(printed);
}
py::array_t<float> printed_cell_matrix(const numeric::Matrix6& m) {
  numeric::Matrix6 printed;
  for (std::size_t r = 0; r < 6; ++r)
    for (std::size_t c = 0; c < 6; ++c) printed(r, c) = m(kPrintedCell[r], kPrintedCell[c]);
  return floats(printed);
}

}  // namespace

void bind_float32_figures(py::module_& m) {
  py::class_<Float32Figures> cls(
      m, "Float32Figures",
      "The run's own single-precision figures, bit for bit as the reports print them (zeros "
      "where the run stopped before them).");
  cls.attr("__module__") = "latfit";
  using F = const Float32Figures&;
  // The figure `name` of doc `doc`, made by `make` from the solution.
  const auto figure = [&](const char* name, auto make, const char* doc = "") {
    cls.def_property_readonly(
        name, [make](F f) { return make(f.s()); }, doc);
  };
  figure(
      "reciprocal_tensor",
      [](const lattice::Solution& s) { return floats(s.refinement.reciprocal_tensor); },
      "g11 g22 g33 g12 g13 g23, 1/Angstrom**2.");
  figure(
      "reciprocal_tensor_sigma",
      [](const lattice::Solution& s) { return floats(s.reciprocal_cell.tensor_sigma); },
      "Their e.s.d.s, after the wavelength's widening.");
  figure(
      "correction", [](const lattice::Solution& s) { return float32(s.refinement.correction); },
      "PAR(7): the Q correction's coefficient, or pi/360 times the zero's last step.");
  figure(
      "correction_sigma",
      [](const lattice::Solution& s) { return float32(s.correction.correction_sigma); },
      "The correction's e.s.d.: degrees for the zero.");
  figure(
      "zero_shift", [](const lattice::Solution& s) { return float32(s.refinement.zero_shift); },
      "The final 2-theta zero, degrees.");
  figure(
      "covariance", [](const lattice::Solution& s) { return floats(s.correction.covariance); },
      "s**2 Inv over the tensor and the correction, before any widening.");
  figure(
      "tensor_covariance",
      [](const lattice::Solution& s) { return floats(s.correction.tensor_covariance); },
      "The tensor's covariance as the cells take it, widened for the wavelength's e.s.d.");
  figure(
      "reciprocal_cell",
      [](const lattice::Solution& s) { return printed_cell(s.reciprocal_cell.cell); },
      "a* b* c* cos alpha* cos beta* cos gamma* alpha* beta* gamma*.");
  figure("reciprocal_cell_sigma",
         [](const lattice::Solution& s) { return printed_cell(s.reciprocal_cell.cell_sigma); });
  figure(
      "direct_tensor", [](const lattice::Solution& s) { return floats(s.direct_cell.tensor); },
      "G11 G22 G33 G12 G13 G23, Angstrom**2.");
  figure("direct_tensor_sigma",
         [](const lattice::Solution& s) { return floats(s.direct_cell.tensor_sigma); });
  figure(
      "direct_cell", [](const lattice::Solution& s) { return printed_cell(s.direct_cell.cell); },
      "a b c (Angstrom) cos alpha cos beta cos gamma alpha beta gamma (degrees).");
  figure("direct_cell_sigma",
         [](const lattice::Solution& s) { return printed_cell(s.direct_cell.cell_sigma); });
  figure(
      "direct_cell_covariance",
      [](const lattice::Solution& s) { return printed_cell_matrix(s.direct_cell.covariance); },
      "Of a b c cos alpha cos beta cos gamma.");
  figure("direct_cell_correlation",
         [](const lattice::Solution& s) { return printed_cell_matrix(s.direct_cell.correlation); });
  figure("error_of_fit",
         [](const lattice::Solution& s) { return float32(s.table.fit.error_of_fit); });
  figure("unit_weight_variance",
         [](const lattice::Solution& s) { return float32(s.table.fit.unit_weight_variance); });
  figure("mean_delta_two_theta",
         [](const lattice::Solution& s) { return float32(s.table.fit.mean_delta_two_theta); });
  figure("mean_delta_q",
         [](const lattice::Solution& s) { return float32(s.table.fit.mean_delta_q); });
}

}  // namespace latfit::python
