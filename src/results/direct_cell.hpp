// The reciprocal cell, the direct tensor by inversion with its propagated
// variance-covariance matrix, and the direct cell.
#pragma once

#include "cell/tencom.hpp"
#include "driver/channels.hpp"
#include "results/fit.hpp"

namespace latfit {

// A singular reciprocal tensor takes the abort path (full report only).
void write_cells(Fit& fit, Channels& channels, Tencom& tencom);

}  // namespace latfit
