// Empty steps until the refinement, results and cell steps land.
#include "cell/metric.hpp"
#include "refine/invert.hpp"
#include "refine/refinement.hpp"
#include "results/correction_statistics.hpp"
#include "results/direct_cell.hpp"
#include "results/observation_table.hpp"

namespace latfit {
void refine(Control&, const Constraints&, const Reflections&, Channels&, Tencom&, Refinement&) {}
void write_observation_table(const Control&, const Reflections&, const Refinement&, const Tencom&,
                             Channels&, std::int32_t&, Fit&) {}
void write_correction_statistics(const Control&, const Refinement&, const Fit&, Channels&,
                                 Tencom&) {}
void write_cells(Fit&, Channels&, Tencom&) {}
}  // namespace latfit
