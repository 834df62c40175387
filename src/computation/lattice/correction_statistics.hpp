// The variance-covariance matrix V = s**2 Inv, the e.s.d. of the correction and the widening
// of the tensor's variances by the wavelength's error.
#pragma once

#include <cstddef>

#include "lattice/observation_table.hpp"
#include "lattice/problem.hpp"
#include "lattice/refinement.hpp"
#include "numeric/checked.hpp"
#include "numeric/matrix.hpp"

namespace latfit::lattice {

struct CorrectionStatistics {
  // s**2 Inv over the seven parameters, before any widening.
  numeric::Matrix7 covariance;
  // Of the correction: degrees for the zero, the coefficient's own unit for the Q correction.
  float correction_sigma = 0.0f;
  std::size_t notes_after_sigma = 0;
  // The wavelength's relative error in percent, when it has one; the tensor's matrix below
  // is then widened by it.
  bool widened = false;
  float wavelength_error_percent = 0.0f;
  // Of g11 .. g23, as the cells take it.
  numeric::Matrix6 tensor_covariance;
  std::size_t notes_end = 0;
};

CorrectionStatistics correction_statistics(const Settings& settings, const Refinement& refinement,
                                           const FitStatistics& fit, numeric::Notes& notes);

}  // namespace latfit::lattice
