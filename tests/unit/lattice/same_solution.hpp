// Two solutions compared member by member, each float to the bit (NaN included).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>  // for memcmp
#include <string>

#include "lattice/solve.hpp"

namespace latfit::fixtures {

// Mismatches are reported with EXPECT_TRUE, which does not end the test, so one run lists the
// differing members together. The compare overloads walk the nested structures and hand each leaf
// to check, for values that == settles, or to bits, for floats. A member added to one of these
// structures is not compared until a line for it is added here.
class SameSolution {
 public:
  explicit SameSolution(std::string name) : where_(std::move(name)) {}

  void compare(const lattice::Solution& a, const lattice::Solution& b) {
    check("stop", a.stop, b.stop);
    compare("refinement.", a.refinement, b.refinement);
    compare("table.", a.table, b.table);
    compare("correction.", a.correction, b.correction);
    compare("reciprocal_cell.", a.reciprocal_cell, b.reciprocal_cell);
    bits("direct_tensor.tensor", a.direct_tensor.tensor, b.direct_tensor.tensor);
    bits("direct_tensor.covariance", a.direct_tensor.covariance, b.direct_tensor.covariance);
    compare("direct_cell.", a.direct_cell, b.direct_cell);
    check("notes.size", a.notes.size(), b.notes.size());
    // Stops at the shorter list so that neither is read past its end. With 6 notes against 4, the
    // size check above has already failed and notes 0 to 3 are still compared.
    for (std::size_t i = 0; i < a.notes.size() && i < b.notes.size(); ++i) {
      const std::string n = "notes[" + std::to_string(i) + "].";
      check(n + "function", a.notes[i].function, b.notes[i].function);
      // The argument may be NaN, for which == would report a difference even between identical
      // notes.
      bits(n + "argument", a.notes[i].argument, b.notes[i].argument);
      check(n + "what", a.notes[i].what, b.notes[i].what);
      check(n + "reflection", a.notes[i].reflection, b.notes[i].reflection);
    }
  }

  // The prefix p ends in a dot and grows on the way down, so a failure reads like a path:
  // "refinement." becomes "refinement.cycles[0]." and then "refinement.cycles[0].zero_step".
  void compare(const std::string& p, const lattice::Refinement& a, const lattice::Refinement& b) {
    check(p + "stop", a.stop, b.stop);
    check(p + "cycles.size", a.cycles.size(), b.cycles.size());
    for (std::size_t i = 0; i < a.cycles.size() && i < b.cycles.size(); ++i) {
      const std::string c = p + "cycles[" + std::to_string(i) + "].";
      bits(c + "zero_step", a.cycles[i].zero_step, b.cycles[i].zero_step);
      bits(c + "zero_shift", a.cycles[i].zero_shift, b.cycles[i].zero_shift);
      bits(c + "correlations", a.cycles[i].correlations, b.cycles[i].correlations);
      check(c + "notes_end", a.cycles[i].notes_end, b.cycles[i].notes_end);
    }
    bits(p + "reciprocal_tensor", a.reciprocal_tensor, b.reciprocal_tensor);
    bits(p + "correction", a.correction, b.correction);
    bits(p + "inverse", a.inverse, b.inverse);
    bits(p + "correlations", a.correlations, b.correlations);
    check(p + "free_parameters", a.free_parameters, b.free_parameters);
    bits(p + "zero_shift", a.zero_shift, b.zero_shift);
    bits(p + "q_obs", a.q_obs, b.q_obs);
    bits(p + "weight", a.weight, b.weight);
  }

  void compare(const std::string& p, const lattice::ObservationTable& a,
               const lattice::ObservationTable& b) {
    check(p + "row_count", a.row_count, b.row_count);
    // Runs over the whole storage, not just row_count rows, so anything left behind in the unused
    // rows counts as a difference too. The bound is a's, and b.row_storage must be at least as
    // long.
    for (std::size_t i = 0; i < a.row_storage.size(); ++i) {
      const std::string r = p + "rows[" + std::to_string(i) + "].";
      const lattice::ObservationRow &x = a.row_storage[i], &y = b.row_storage[i];
      bits(r + "hkl", x.hkl, y.hkl);
      // The row's single floats are copied into an array because bits needs contiguous floats
      // without padding. Both lists must name the same fields in the same order, and a new float
      // in the row has to be added to both.
      const std::array<float, 9> fx = {x.two_theta_obs,   x.two_theta_true,  x.two_theta_calc,
                                       x.delta_two_theta, x.sigma_two_theta, x.delta_over_sigma,
                                       x.d_obs,           x.d_calc,          x.q_calc};
      const std::array<float, 9> fy = {y.two_theta_obs,   y.two_theta_true,  y.two_theta_calc,
                                       y.delta_two_theta, y.sigma_two_theta, y.delta_over_sigma,
                                       y.d_obs,           y.d_calc,          y.q_calc};
      // One comparison covers the nine floats, so a failure names the row but not which of them
      // differs.
      bits(r + "values", fx, fy);
      check(r + "notes_end", x.notes_end, y.notes_end);
    }
    const lattice::FitStatistics &f = a.fit, &g = b.fit;
    bits(p + "fit.unit_weight_variance", f.unit_weight_variance, g.unit_weight_variance);
    check(p + "fit.degrees_of_freedom", f.degrees_of_freedom, g.degrees_of_freedom);
    bits(p + "fit.error_of_fit", f.error_of_fit, g.error_of_fit);
    bits(p + "fit.mean_delta_two_theta", f.mean_delta_two_theta, g.mean_delta_two_theta);
    bits(p + "fit.mean_delta_q", f.mean_delta_q, g.mean_delta_q);
    check(p + "notes_end", a.notes_end, b.notes_end);
  }

  void compare(const std::string& p, const lattice::CorrectionStatistics& a,
               const lattice::CorrectionStatistics& b) {
    bits(p + "covariance", a.covariance, b.covariance);
    bits(p + "correction_sigma", a.correction_sigma, b.correction_sigma);
    check(p + "notes_after_sigma", a.notes_after_sigma, b.notes_after_sigma);
    check(p + "widened", a.widened, b.widened);
    bits(p + "wavelength_error_percent", a.wavelength_error_percent, b.wavelength_error_percent);
    bits(p + "tensor_covariance", a.tensor_covariance, b.tensor_covariance);
    check(p + "notes_end", a.notes_end, b.notes_end);
  }

  void compare(const std::string& p, const lattice::CellParameters& a,
               const lattice::CellParameters& b) {
    bits(p + "tensor", a.tensor, b.tensor);
    bits(p + "tensor_covariance", a.tensor_covariance, b.tensor_covariance);
    bits(p + "tensor_sigma", a.tensor_sigma, b.tensor_sigma);
    bits(p + "tensor_correlation", a.tensor_correlation, b.tensor_correlation);
    bits(p + "cell", a.cell, b.cell);
    bits(p + "cell_sigma", a.cell_sigma, b.cell_sigma);
    bits(p + "covariance", a.covariance, b.covariance);
    bits(p + "correlation", a.correlation, b.correlation);
    check(p + "notes_end", a.notes_end, b.notes_end);
  }

 private:
  // Needs only == from T, and the failure message gives the member's path, not the two values.
  // Floats do not belong here: a NaN is unequal to itself, and 0.0 equals -0.0.
  template <class T>
  void check(const std::string& member, const T& a, const T& b) {
    EXPECT_TRUE(a == b) << where_ << ": " << member;
  }
  // Arrays of float or int32 have no padding, so their bytes are their values.
  template <class T, std::size_t N>
  void bits(const std::string& member, const std::array<T, N>& a, const std::array<T, N>& b) {
    // Stricter than == in one way and looser in another: 0.0 and -0.0 differ in their sign bit and
    // fail, while two NaNs with the same bits pass.
    EXPECT_TRUE(std::memcmp(a.data(), b.data(), sizeof(T) * N) == 0) << where_ << ": " << member;
  }
  // Forwards to the array overload, so a matrix passes or fails as a whole, without telling which
  // element differs.
  template <std::size_t R, std::size_t C>
  void bits(const std::string& member, const numeric::Matrix<R, C>& a,
            const numeric::Matrix<R, C>& b) {
    bits(member, a.values, b.values);
  }
  // Wraps the float in an array of one, so that single values follow the same byte rule as arrays.
  void bits(const std::string& member, float a, float b) {
    bits(member, std::array<float, 1>{a}, std::array<float, 1>{b});
  }

  std::string where_;
};

// For whole solutions. A test that needs only some of the members makes a SameSolution itself and
// calls the overload with a prefix.
inline void expect_same(const std::string& name, const lattice::Solution& a,
                        const lattice::Solution& b) {
  SameSolution(name).compare(a, b);
}

}  // namespace latfit::fixtures
