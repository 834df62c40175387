// The correlations of the free parameters from s²·Inv against the run's own single-precision
// routes: the refinement's correlations of the correction with the tensor (from the inverse of
// the normal matrix, without s²) and the reciprocal cell's tensor correlations (where the
// wavelength widens nothing).
#include "analysis/parameter_correlations.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::analysis {
namespace {

// Problem and solution travel together because parameter_correlations needs both.
struct Solved {
  lattice::Problem problem;
  lattice::Solution solution;
};

// Runs one golden problem from its cards to its solution. Nothing is asserted here: some callers
// pass problems that are meant to stop early, so a test that needs a finished run has to check
// solution.stop itself.
Solved solved(const std::string& golden) {
  std::ifstream in(std::string(LATFIT_TEST_DATA) + "/golden/" + golden, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string cards = text.str();
  records::TextSource source(cards);
  records::LineReader lines(golden, source);
  const lattice::DataFileReading reading = lattice::read_data_file(lines);
  return {reading.problem, lattice::solve(reading.problem)};
}

// In `parameters`, 0 to 5 are the tensor elements g11 g22 g33 g12 g13 g23 and 6 is the correction.
// Elements tied by symmetry do not appear: a hexagonal cell has g22 = g11 and g12 = g11 / 2, which
// leaves 0 and 2, and a refined zero adds 6.
struct CorrelationCase {
  const char* golden;
  std::vector<int> parameters;
};

TEST(ParameterCorrelations, FreeElementsThenTheCorrectionAgreeWithTheRunsOwnRoutes) {
  const CorrelationCase cases[] = {
      {"triclinic_q_correction/TRICLINIC.KVI", {0, 1, 2, 3, 4, 5, 6}},
      {"monoclinic_c_zero/MONOC.KVI", {0, 1, 2, 3, 6}},
      {"monoclinic_b_plain/MONOB.KVI", {0, 1, 2, 4}},
      {"monoclinic_a_wavelength_esd/MONOA.KVI", {0, 1, 2, 5}},
      {"orthorhombic_zero_far_off/ORTHO.KVI", {0, 1, 2, 6}},
      {"tetragonal_q_correction/TETRA.KVI", {0, 2, 6}},
      {"hexagonal_zero/HEXA.KVI", {0, 2, 6}},
      {"rhombohedral_plain/RHOMB.KVI", {0, 3}},
  };
  for (const CorrelationCase& c : cases) {
    SCOPED_TRACE(c.golden);
    const Solved s = solved(c.golden);
    ASSERT_EQ(s.solution.stop, lattice::Stop::none);
    const ParameterCorrelations r = parameter_correlations(s.problem, s.solution);
    ASSERT_EQ(r.parameters, c.parameters);
    const std::size_t n = r.parameters.size();
    // A wavelength e.s.d. widens the tensor covariance behind the reciprocal cell, so its
    // correlations are then no reference. The monoclinic_a case, which has no parameter 6 either,
    // is left with the checks on the diagonal, the symmetry and the bound.
    const bool widened = s.solution.correction.widened;
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(r.correlation[i][i], 1.0);
      for (std::size_t j = 0; j < n; ++j) {
        const double rho = r.correlation[i][j];
        EXPECT_EQ(rho, r.correlation[j][i]);
        EXPECT_LE(std::fabs(rho), 1 + 1e-12);
        const auto p = static_cast<std::size_t>(r.parameters[i]);
        const auto q = static_cast<std::size_t>(r.parameters[j]);
        // The factor s² cancels in cov / √(var·var), so correlations formed without it can be
        // compared directly. The run's array is indexed by tensor element p, not by the position i
        // in the list.
        if (q == 6 && p < 6) {
          EXPECT_NEAR(rho, static_cast<double>(s.solution.refinement.correlations[p]), 2e-5);
        }
        if (p < 6 && q < 6 && !widened) {
          EXPECT_NEAR(rho, static_cast<double>(s.solution.reciprocal_cell.tensor_correlation(p, q)),
                      2e-5);
        }
      }
    }
  }
}

TEST(ParameterCorrelations, EmptyForARunThatStoppedBeforeTheCovariance) {
  for (const char* golden :
       {"abort_too_few_reflections/FEW.KVI", "abort_invalid_symmetry/BADSYM.KVI",
        "abort_singular_ls_matrix/FLAT.KVI"}) {
    const Solved s = solved(golden);
    // An empty list is how a stopped run shows itself; the caller gets no error to look at.
    EXPECT_TRUE(parameter_correlations(s.problem, s.solution).parameters.empty()) << golden;
  }
}

TEST(ParameterCorrelations, AZeroVarianceGivesNaNNotAFailure) {
  // g11 refines to exactly zero with a zero variance.
  const Solved s = solved("abort_singular_tensor/ZEROG.KVI");
  const ParameterCorrelations r = parameter_correlations(s.problem, s.solution);
  // The parameter stays in the list although its variance is zero, and 0 / 0 leaves NaN on its
  // diagonal. An empty list therefore keeps its one meaning, a run without a covariance.
  ASSERT_EQ(r.parameters, std::vector<int>{0});
  EXPECT_TRUE(std::isnan(r.correlation[0][0]));
}

}  // namespace
}  // namespace latfit::analysis
