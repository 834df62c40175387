// The propagation fed from a solved problem gives the cells of the full report: the values to
// float rounding and, without a wavelength e.s.d. (where the report widens otherwise), the
// e.s.d.s the run computes in single precision.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "analysis/solution_analysis.hpp"
#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::analysis {
namespace {

lattice::Problem problem_of(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  records::TextSource source(text.str());
  records::LineReader lines(path, source);
  const lattice::DataFileReading reading = lattice::read_data_file(lines);
  // EXPECT does not end the function, so a file that was not read as far as its reflections is
  // reported with its path and its problem is still returned.
  EXPECT_EQ(reading.stage, lattice::ReadStage::reflections) << path;
  return reading.problem;
}

TEST(SolutionTensor, PropagatedCellAgreesWithTheRunsOwn) {
  const std::string tests = LATFIT_TEST_DATA;
  for (const std::string& path :
       {tests + "/../examples/CUBIC.KVI", tests + "/../examples/HEXAGONAL.KVI",
        tests + "/golden/monoclinic_b_plain/MONOB.KVI",
        tests + "/golden/triclinic_q_correction/TRICLINIC.KVI",
        tests + "/golden/rhombohedral_plain/RHOMB.KVI",
        tests + "/golden/tetragonal_q_correction/TETRA.KVI"}) {
    SCOPED_TRACE(path);
    const lattice::Problem problem = problem_of(path);
    const lattice::Solution solution = lattice::solve(problem);
    ASSERT_EQ(solution.stop, lattice::Stop::none);
    const CellUncertainty u = propagate_cell_uncertainty(refined_tensor(problem, solution));
    ASSERT_TRUE(u.finite);
    // The term counts as added for these problems; the next test has the cards for which it is
    // left out.
    EXPECT_EQ(u.wavelength_term, WavelengthTerm::added);
    // The run's cell order: edges, cosines, then the angles (1,2) (1,3) (2,3): gamma, beta, alpha.
    const lattice::CellParameters& run = solution.direct_cell;
    // Indices 3 to 5 are skipped because they hold the cosines. Pairing alpha with 6 and gamma
    // with 8 would go unnoticed where both are 90°, but not in the triclinic problem.
    const std::pair<CellParameter, std::size_t> pairs[] = {
        {CellParameter::a, 0},     {CellParameter::b, 1},    {CellParameter::c, 2},
        {CellParameter::gamma, 6}, {CellParameter::beta, 7}, {CellParameter::alpha, 8}};
    for (const auto& [p, k] : pairs) {
      const CellValue& v = u.direct[p];
      // The tolerance is relative, for edges and angles alike: 2e-5 Å on an edge of 10 Å, 1.8e-4°
      // on an angle of 90°.
      EXPECT_NEAR(v.value, static_cast<double>(run.cell[k]), 2e-6 * v.value) << k;
      const double run_sigma = static_cast<double>(run.cell_sigma[k]);
      // A value without an e.s.d. has `su` empty, while the run stores a plain number for every
      // entry, so that number only has to be negligible. Where there is an e.s.d., the extra 1e-9
      // keeps the tolerance above zero even if the e.s.d. is zero.
      if (v.su) {
        EXPECT_NEAR(*v.su, run_sigma, 2e-3 * *v.su + 1e-9) << k;
      } else {
        EXPECT_LT(run_sigma, 1e-6) << k;
      }
    }
  }
}

TEST(SolutionTensor, CardsWithTheirOwnWavelengthLeaveTheScaleOut) {
  const lattice::Problem problem =
      problem_of(std::string(LATFIT_TEST_DATA) + "/golden/cubic_own_wavelengths/CUBIC.KVI");
  const RefinedTensor refined = refined_tensor(problem, lattice::solve(problem));
  // The flag is the only route by which the propagation learns of the cards' wavelengths, as it is
  // handed the RefinedTensor and not the problem.
  EXPECT_TRUE(refined.cards_carry_wavelengths);
  EXPECT_EQ(refined.system, CrystalSystem::cubic);
  EXPECT_EQ(propagate_cell_uncertainty(refined).wavelength_term, WavelengthTerm::left_out);
}

}  // namespace
}  // namespace latfit::analysis
