// The data file <name>.KVI: title card, control card, reflection cards.
#pragma once

#include "driver/channels.hpp"
#include "input/problem.hpp"
#include "records/line_reader.hpp"
#include "refine/crystal_systems.hpp"

namespace latfit {

// Reads the whole file once; writes the title to both reports and the header, correction
// and count lines to the full report. An invalid ISYM takes the abort path.
void read_data_file(records::LineReader& in, Channels& channels, Control& control,
                    Constraints& constraints, Reflections& reflections);

}  // namespace latfit
