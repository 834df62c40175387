// The table of observed and calculated angles on both reports, and the error of fit.
#pragma once

#include <cstdint>

#include "cell/tencom.hpp"
#include "driver/channels.hpp"
#include "input/problem.hpp"
#include "refine/refinement.hpp"
#include "results/fit.hpp"

namespace latfit {

// `headings_written` is the run's count of table headings (0 at the start of the run).
void write_observation_table(const Control& control, const Reflections& reflections,
                             const Refinement& refinement, const Tencom& tencom, Channels& channels,
                             std::int32_t& headings_written, Fit& fit);

}  // namespace latfit
