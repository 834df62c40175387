// de Wolff's M20 and Smith and Snyder's F_N with the calculated lines counted over the
// reflections a space group allows, instead of over a centred lattice.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "analysis/figures_of_merit.hpp"
#include "symmetry/space_group.hpp"

namespace latfit::assignment {

// The distinct Q values (within analysis::kLineMergeTolerance, as analysis counts them) of
// the reflections the group allows up to q_max; empty when the lines cannot be generated.
std::optional<int> count_distinct_lines(const symmetry::SpaceGroup& group,
                                        const std::array<double, 6>& reciprocal_tensor,
                                        double q_max);

// The figures of analysis::figures_of_merit (same lines, same sums, same N), with N_calc and
// N_poss counted by count_distinct_lines. A figure is absent where analysis gives none or
// the lines cannot be counted.
analysis::FiguresOfMerit figures_of_merit(const std::vector<analysis::IndexedLine>& lines,
                                          const std::array<double, 6>& reciprocal_tensor, int isym,
                                          const symmetry::SpaceGroup& group);

}  // namespace latfit::assignment
