// The variance-covariance matrix V = s**2 Inv, the e.s.d. of the correction and the
// widening of the tensor e.s.d.s by the wavelength's error.
#pragma once

#include "cell/tencom.hpp"
#include "driver/channels.hpp"
#include "input/problem.hpp"
#include "refine/refinement.hpp"
#include "results/fit.hpp"

namespace latfit {

void write_correction_statistics(const Control& control, const Refinement& refinement,
                                 const Fit& fit, Channels& channels, Tencom& tencom);

}  // namespace latfit
