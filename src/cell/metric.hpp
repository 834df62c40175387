// Cell parameters, e.s.d.s and their matrices from a metric tensor and its
// variance-covariance matrix, written as one report section.
#pragma once

#include "cell/tencom.hpp"
#include "driver/channels.hpp"

namespace latfit {

// Reads PAR(1..6), ANORM(1..6, 1..6), IPOW1 and IPOW2; leaves them unchanged.
void METRIC(Tencom& tencom, Channels& channels);

}  // namespace latfit
