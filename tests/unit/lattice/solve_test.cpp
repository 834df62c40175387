// One problem solved as a whole: why it stopped, and which members were filled.
#include "lattice/solve.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for sqrt, isnan
#include <string>

#include "../support/synthetic.hpp"
#include "lattice/crystal_system.hpp"
#include "same_solution.hpp"

namespace latfit::lattice {
namespace {

using fixtures::expect_same;
using fixtures::kSystems;
using fixtures::settings;
using fixtures::singular_reciprocal_tensor;
using fixtures::Synthetic;

// Replays by hand what solve should do and asks for the same bits, so a step left out, reordered
// or given another input shows up as a named member.
TEST(Solve, TheStepsInTurn) {
  // kSystems is indexed from 0 and the codes start at 1, so entry 1 goes with code 2 here, as
  // entry 8 goes with code 9 in the next test.
  Problem problem = Synthetic{.g = kSystems[1].g, .zero = 0.04}.make(settings(2, 3));
  // A non-zero wavelength e.s.d. brings in the widening of the variances, which the check of
  // correction.widened below relies on.
  problem.settings.wavelength_sigma = 0.0002f;
  const Solution s = solve(problem);
  EXPECT_EQ(s.stop, Stop::none);

  // The same steps called one after the other, each handed what the one before gave.
  Solution want;
  // The steps that take notes share want.notes. Their order matters beyond the data passed on,
  // since each notes_end depends on what was noted before it.
  want.refinement = refine(problem, *crystal_system(2), want.notes);
  want.table = observation_table(problem, want.refinement, want.notes);
  want.correction =
      correction_statistics(problem.settings, want.refinement, want.table.fit, want.notes);
  // The covariance comes from the correction step, not straight from the refinement's inverse, so
  // the wavelength's error reaches the cell.
  want.reciprocal_cell = cell_parameters(want.refinement.reciprocal_tensor,
                                         want.correction.tensor_covariance, want.notes);
  // The dereference relies on this tensor having an inverse.
  want.direct_tensor =
      *direct_tensor(want.refinement.reciprocal_tensor, want.correction.tensor_covariance);
  want.direct_cell =
      cell_parameters(want.direct_tensor.tensor, want.direct_tensor.covariance, want.notes);
  expect_same("monoclinic-c", s, want);

  EXPECT_EQ(s.refinement.cycles.size(), 2u);
  EXPECT_TRUE(s.correction.widened);
  EXPECT_EQ(s.table.row_count, problem.reflection_count);
  // a = 1 / sqrt(g11 - g12**2 / g22) when g13 = g23 = 0.
  const fixtures::Tensor& g = kSystems[1].g;
  // Checks against a value found apart from the steps. With g13 = g23 = 0 the inverse's 11 element
  // is g22 / (g11 g22 - g12**2), and a is its root. Index 3 is g12, in the order 11, 22, 33, 12,
  // 13, 23.
  EXPECT_NEAR(s.direct_cell.cell[0], 1 / std::sqrt(g[0] - g[3] * g[3] / g[1]), 1e-4);
}

// The members after the step at which the run stopped keep their empty values.
TEST(Solve, StopsAndTheMembersFilled) {
  // Bits of a mask. Since the steps run in sequence, the cases use only 0, 1, 3 and 7. A set
  // refinement bit means merely that the refinement was entered: it may hold little more than its
  // own stop.
  enum Filled { refinement = 1, rest_of_the_reciprocal_side = 2, direct_side = 4 };
  const struct {
    const char* name;
    Problem problem;
    Stop stop;
    int filled;
  } cases[] = {
      {"invalid ISYM", Synthetic{.g = kSystems[8].g}.make(settings(10, 0)),
       Stop::invalid_crystal_system, 0},
      {"no reflections", Synthetic{.g = kSystems[8].g, .limit = 0}.make(settings(9, 0)),
       Stop::too_few_observations, refinement},
      {"every l = 0", Synthetic{.g = kSystems[0].g, .flat_l = true}.make(settings(1, 0)),
       Stop::singular_normal_matrix, refinement},
      {"g11 = 0", singular_reciprocal_tensor(), Stop::singular_reciprocal_tensor,
       refinement | rest_of_the_reciprocal_side},
      {"cubic", Synthetic{.g = kSystems[8].g}.make(settings(9, 0)), Stop::none,
       refinement | rest_of_the_reciprocal_side | direct_side},
  };
  const Solution empty;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Solution s = solve(c.problem);
    EXPECT_EQ(s.stop, c.stop);
    fixtures::SameSolution same(c.name);
    // Only parts never reached are held against the empty solution, to the bit.
    if ((c.filled & refinement) == 0) same.compare("refinement.", s.refinement, empty.refinement);
    if ((c.filled & rest_of_the_reciprocal_side) == 0) {
      same.compare("table.", s.table, empty.table);
      same.compare("correction.", s.correction, empty.correction);
      same.compare("reciprocal_cell.", s.reciprocal_cell, empty.reciprocal_cell);
    } else {
      EXPECT_EQ(s.table.row_count, c.problem.reflection_count);
      // Plain == is enough for these tensors, but it would fail on a NaN.
      EXPECT_EQ(s.reciprocal_cell.tensor, s.refinement.reciprocal_tensor);
    }
    if ((c.filled & direct_side) == 0) {
      EXPECT_EQ(s.direct_tensor.tensor, empty.direct_tensor.tensor);
      EXPECT_EQ(s.direct_tensor.covariance, empty.direct_tensor.covariance);
      same.compare("direct_cell.", s.direct_cell, empty.direct_cell);
    } else {
      EXPECT_EQ(s.direct_cell.tensor, s.direct_tensor.tensor);
    }
    // The refinement's own stop is the run's when the refinement stopped it.
    if (c.stop == Stop::too_few_observations || c.stop == Stop::singular_normal_matrix) {
      EXPECT_EQ(s.refinement.stop, c.stop);
    } else {
      // An invalid code stops the run before refining, and g11 = 0 stops it after a refinement
      // that ended normally. In both, the run has a stop that the refinement does not.
      EXPECT_EQ(s.refinement.stop, Stop::none);
    }
  }
}

// notes_end is a running count, so a step's own notes lie between the previous step's end and its
// own: here 0 up to 6 for the reciprocal cell. The run stops before the direct cell, which
// therefore adds none.
TEST(Solve, NotesInTheOrderMadeWithEachStepsEnd) {
  const Solution s = solve(singular_reciprocal_tensor());
  // The cell edges' e.s.d.s and the angles of the reciprocal cell are undefined.
  ASSERT_EQ(s.notes.size(), 6u);
  const char* const what[6] = {"e.s.d. of cell edge 1", "e.s.d. of cell edge 2",
                               "e.s.d. of cell edge 3", "cell angle 12",
                               "cell angle 13",         "cell angle 23"};
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(s.notes[i].what, what[i]) << i;
    EXPECT_TRUE(std::isnan(s.notes[i].argument)) << i;
  }
  EXPECT_EQ(s.table.notes_end, 0u);
  EXPECT_EQ(s.correction.notes_end, 0u);
  EXPECT_EQ(s.reciprocal_cell.notes_end, 6u);
}

// The loop cannot notice a missing enumerator, so a new Stop needs its own row here.
TEST(Stop, Descriptions) {
  const struct {
    Stop stop;
    const char* text;
  } cases[] = {
      {Stop::none, "normal end"},
      {Stop::invalid_crystal_system, "invalid crystal-system code"},
      {Stop::too_few_observations, "too few reflections"},
      {Stop::singular_normal_matrix, "singular least-squares matrix"},
      {Stop::singular_reciprocal_tensor, "singular reciprocal tensor"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(c.stop), c.text);
}

}  // namespace
}  // namespace latfit::lattice
