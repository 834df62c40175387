/*
 * Checks the tensor, covariance and settings that refined_tensor takes from a solved problem, and
 * the d-spacings computed from the refined reciprocal tensor. Each test reads golden cards, solves
 * them and compares the derived values with fields of that same solution or problem, so no outside
 * reference values are needed. Copied values must match exactly, computed ones within a relative
 * tolerance.
 */
#include "analysis/solution_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "lattice/d_spacing.hpp"
#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::analysis {
namespace {

lattice::Problem golden_problem(const std::string& path) {
  std::ifstream in(std::string(LATFIT_TEST_DATA) + "/golden/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  records::TextSource source(text.str());
  records::LineReader lines(path, source);
  return lattice::read_data_file(lines).problem;
}

// The covariance before the widening: the widened one already holds the wavelength's e.s.d.,
// which the propagation adds itself.
TEST(RefinedTensor, TakesTheCovarianceBeforeTheWidening) {
  const lattice::Problem problem = golden_problem("monoclinic_a_wavelength_esd/MONOA.KVI");
  const lattice::Solution solution = lattice::solve(problem);
  // Without widening the two covariances would not differ, and the test could not tell which one
  // was taken.
  ASSERT_TRUE(solution.correction.widened);
  const RefinedTensor r = refined_tensor(problem, solution);
  for (std::size_t k = 0; k < 6; ++k) {
    // Going from single to double precision is exact, so equality can be asked for without a
    // tolerance.
    EXPECT_EQ(r.reciprocal_tensor[k],
              static_cast<double>(solution.refinement.reciprocal_tensor[k]));
    for (std::size_t l = 0; l < 6; ++l)
      EXPECT_EQ(r.covariance[k][l], static_cast<double>(solution.correction.covariance(k, l)));
  }
  // The widened variance of g11 must be strictly larger, which shows that the copied one is the
  // narrower.
  EXPECT_GT(static_cast<double>(solution.correction.tensor_covariance(0, 0)), r.covariance[0][0]);
  EXPECT_EQ(r.system, CrystalSystem::monoclinic_a);
  EXPECT_EQ(r.degrees_of_freedom, solution.table.fit.degrees_of_freedom);
  EXPECT_EQ(r.wavelength_sigma, static_cast<double>(problem.settings.wavelength_sigma));
  EXPECT_FALSE(r.cards_carry_wavelengths);

  const lattice::Problem own = golden_problem("cubic_own_wavelengths/CUBIC.KVI");
  EXPECT_TRUE(refined_tensor(own, lattice::solve(own)).cards_carry_wavelengths);
}

// Without a Q correction the run's d-calc is the cell's d; with one, the cell's Q is the run's
// Q-calc less the correction's term c·QFAC·sin²2θ.
TEST(DSpacing, OfTheCell) {
  // One problem of each kind: a refined zero, whose Q-calc has no correction term, and a Q
  // correction, whose term must be taken off.
  for (const char* path : {"hexagonal_zero/HEXA.KVI", "triclinic_q_correction/TRICLINIC.KVI"}) {
    const lattice::Problem problem = golden_problem(path);
    const lattice::Solution solution = lattice::solve(problem);
    const auto& g = solution.refinement.reciprocal_tensor;
    const double c = static_cast<double>(solution.refinement.correction);
    for (std::size_t i = 0; i < problem.reflections().size(); ++i) {
      const lattice::ObservationRow& row = solution.table.rows()[i];
      // The sine is of the full angle 2θ, not of θ: at 2θ = 30° s is 0.5 and the term is
      // c·QFAC·0.25.
      const double s = std::sin(static_cast<double>(row.two_theta_true) * std::acos(-1.0) / 180.0);
      const double term = problem.settings.ICORR < 0
                              ? c * static_cast<double>(problem.reflections()[i].q_factor) * s * s
                              : 0.0;
      // Since d = 1 / √Q, a corrected Q of 0.04 gives d = 5, which the cell must match within
      // 1e-5.
      const double want = 1.0 / std::sqrt(static_cast<double>(row.q_calc) - term);
      EXPECT_NEAR(lattice::d_spacing(g, problem.reflections()[i].hkl), want, 2e-6 * want)
          << path << " " << i;
    }
  }
}

}  // namespace
}  // namespace latfit::analysis
