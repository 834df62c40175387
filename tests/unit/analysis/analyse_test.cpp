// The one analysis: what a request asks for and no more, as far as the run got, and the same
// figures however it is made.
#include "analysis/analyse.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lattice/data_file.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::analysis {
namespace {

lattice::Problem problem_of(const std::string& relative) {
  std::ifstream in(std::string(LATFIT_TEST_DATA) + "/" + relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  records::TextSource source(text.str());
  records::LineReader lines(relative, source);
  return lattice::read_data_file(lines).problem;
}

AnalysisRequest cell_only() {
  AnalysisRequest request;
  request.diagnostics = false;
  request.correlations = false;
  return request;
}

TEST(Analyse, ComputesOnlyWhatIsAskedFor) {
  const lattice::Problem problem = problem_of("../examples/CUBIC.KVI");
  const lattice::Solution solution = lattice::solve(problem);
  const Analysis cell = analyse(problem, solution, cell_only());
  EXPECT_TRUE(cell.cell.has_value());
  EXPECT_FALSE(cell.diagnostics || cell.figures_of_merit || cell.correlations);

  const Analysis all = analyse(problem, solution);
  ASSERT_TRUE(all.diagnostics && all.figures_of_merit && all.correlations);
  EXPECT_EQ(all.diagnostics->reflections.size(), 12u);

  // Extended on first use, as a Python Result is, it holds the same figures.
  Analysis grown = cell;
  extend_analysis(grown, problem, solution, {});
  ASSERT_TRUE(grown.diagnostics && grown.figures_of_merit);
  EXPECT_EQ(grown.diagnostics->reflections[3].leverage, all.diagnostics->reflections[3].leverage);
  EXPECT_EQ(grown.figures_of_merit->de_wolff->value, all.figures_of_merit->de_wolff->value);
}

// A centring that does not fit the system gives no figures of merit, for every output alike.
TEST(Analyse, ACentringThatDoesNotFitGivesNoFiguresOfMerit) {
  const lattice::Problem problem = problem_of("../examples/CUBIC.KVI");
  const lattice::Solution solution = lattice::solve(problem);
  AnalysisRequest request;
  request.centring = Centring::R;
  const Analysis a = analyse(problem, solution, request);
  EXPECT_TRUE(a.centring_misfit);
  EXPECT_TRUE(a.diagnostics.has_value());
  EXPECT_FALSE(a.figures_of_merit.has_value());
  request.centring = Centring::F;
  EXPECT_TRUE(analyse(problem, solution, request).figures_of_merit.has_value());
}

// As far as the run got: a stop at the tensor's inversion has its observation table (so its
// diagnostics) but no cell; a stop before the table has nothing.
TEST(Analyse, AsFarAsTheRunGot) {
  const lattice::Problem singular = problem_of("golden/abort_singular_tensor/ZEROG.KVI");
  const lattice::Solution at_tensor = lattice::solve(singular);
  ASSERT_EQ(at_tensor.stop, lattice::Stop::singular_reciprocal_tensor);
  const Analysis a = analyse(singular, at_tensor);
  EXPECT_FALSE(a.cell.has_value());
  EXPECT_TRUE(a.diagnostics.has_value());

  const lattice::Problem few = problem_of("golden/abort_too_few_reflections/FEW.KVI");
  const Analysis none = analyse(few, lattice::solve(few));
  EXPECT_FALSE(none.cell || none.diagnostics || none.figures_of_merit || none.correlations);
}

}  // namespace
}  // namespace latfit::analysis
