// The direct metric tensor G = g^-1 and its variance-covariance matrix, propagated from
// those of the reciprocal tensor with the first derivatives of the inverse.
#pragma once

#include <array>

#include "cell/tencom.hpp"

namespace latfit {

// `gmat` is the 3 x 6 working matrix, column by column: columns 1-3 hold g; columns 4-6
// are set to the identity and end holding G. On success PAR(1..6) hold G11, G22, G33, G12,
// G13, G23, DERIV(q, p) = dG_p / dg_q and ANORM(1..6, 1..6) the propagated matrix.
// Returns false when g has an exactly zero pivot; TENCOM is then unchanged.
bool direct_tensor(std::array<float, 18>& gmat, Tencom& tencom);

}  // namespace latfit
