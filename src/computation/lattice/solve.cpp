/*
 * Carries one problem from crystal-system lookup to verdict, each step reading what earlier ones
 * left in the Solution. The table needs the refinement, the correction statistics need the table's
 * fit, and both cells need the covariance from those statistics, so the order is fixed. A failed
 * lookup, refinement or inversion records its stop code and returns at once.
 */
#include "lattice/solve.hpp"

#include "lattice/crystal_system.hpp"

namespace latfit::lattice {

void solve_into(const Problem& problem, Solution& s) {
  const CrystalSystem* system = crystal_system(problem.settings.ISYM);
  if (system == nullptr) {
    s.stop = Stop::invalid_crystal_system;
    return;
  }
  refine_into(problem, *system, s.notes, s.refinement);
  if (s.refinement.stop != Stop::none) {
    s.stop = s.refinement.stop;
    return;
  }
  fill_observation_table(problem, s.refinement, s.notes, s.table);
  s.correction = correction_statistics(problem.settings, s.refinement, s.table.fit, s.notes);
  s.reciprocal_cell =
      cell_parameters(s.refinement.reciprocal_tensor, s.correction.tensor_covariance, s.notes);
  const auto direct = direct_tensor(s.refinement.reciprocal_tensor, s.correction.tensor_covariance);
  if (!direct) {
    s.stop = Stop::singular_reciprocal_tensor;
    return;
  }
  s.direct_tensor = *direct;
  s.direct_cell = cell_parameters(s.direct_tensor.tensor, s.direct_tensor.covariance, s.notes);
  // Judged only after a normal end: s.stop stays none even for an unusable cell, which is why
  // succeeded() tests both members.
  s.invalid_cell = judge_cell(problem.settings, s.refinement, s.correction, s.direct_cell);
}

Solution solve(const Problem& problem) {
  Solution s;
  solve_into(problem, s);
  return s;
}

}  // namespace latfit::lattice
