/*
 * Translates a crystal system number into the tensor elements a fit may vary and the ties that set
 * the others. free_parameters builds that description; folded_row uses it to shrink a design row
 * to the free columns, and unfolded_tensor uses it to expand fitted values back to six elements.
 * Both must be given the same description, since column order follows its element list.
 */
#include "analysis/free_parameters.hpp"

#include <algorithm>  // for find_if

#include "lattice/crystal_system.hpp"

namespace latfit::analysis {

FreeParameters free_parameters(int isym) {
  FreeParameters free;
  const lattice::CrystalSystem* system = lattice::crystal_system(isym);
  if (system == nullptr) return free;
  // The ties as the refinement applies them, so they fold the same columns.
  for (const lattice::Constraint& c : system->constraints())
    free.ties.push_back({c.dependent, c.governing, static_cast<double>(c.factor)});
  // Going through the elements in index order keeps the free list ascending, whatever the order of
  // the ties.
  for (int e = 0; e < 6; ++e) {
    const bool tied = std::find_if(free.ties.begin(), free.ties.end(), [e](const Tie& t) {
                        return t.dependent == e;
                      }) != free.ties.end();
    if (!tied) free.elements.push_back(e);
  }
  return free;
}

// The off-diagonal terms carry a 2 because a symmetric tensor contributes each of them twice to Q.
// With g22 tied to g11 by a factor of 1, hkl (2, 1, 3) adds 1 to 4 and leaves 5 in the g11 column.
// Columns fixed at zero are simply dropped.
std::vector<double> folded_row(const FreeParameters& free, const std::array<double, 3>& hkl) {
  const double h = hkl[0], k = hkl[1], l = hkl[2];
  std::array<double, 6> full = {h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l};
  for (const Tie& t : free.ties)
    if (t.governing >= 0) full[t.governing] += t.factor * full[t.dependent];
  std::vector<double> row;
  row.reserve(free.elements.size());
  for (const int e : free.elements) row.push_back(full[e]);
  return row;
}

std::array<double, 6> unfolded_tensor(const FreeParameters& free, const std::vector<double>& x) {
  std::array<double, 6> g{};
  // Stops at the shorter of the two lists: surplus values are ignored, and free elements without a
  // value stay 0.
  for (std::size_t j = 0; j < free.elements.size() && j < x.size(); ++j) g[free.elements[j]] = x[j];
  // No tie governs through another tied element, so one pass in list order suffices.
  for (const Tie& t : free.ties) g[t.dependent] = t.governing >= 0 ? t.factor * g[t.governing] : 0;
  return g;
}

std::vector<CellParameter> free_cell_parameters(int isym) {
  using P = CellParameter;
  switch (isym) {
    case 1:
      return {P::a, P::b, P::c, P::alpha, P::beta, P::gamma, P::volume};
    case 2:
      return {P::a, P::b, P::c, P::gamma, P::volume};
    case 3:
      return {P::a, P::b, P::c, P::beta, P::volume};
    case 4:
      return {P::a, P::b, P::c, P::alpha, P::volume};
    case 5:
      return {P::a, P::b, P::c, P::volume};
    // Tetragonal and hexagonal cells differ in the fixed gamma, not in which edges are free.
    case 6:
    case 7:
      return {P::a, P::c, P::volume};
    case 8:
      return {P::a, P::alpha, P::volume};
    case 9:
      return {P::a, P::volume};
    default:
      return {};
  }
}

}  // namespace latfit::analysis
