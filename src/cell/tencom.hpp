// The block shared by the main flow and METRIC. Matrices are stored column by column:
// element (i, j) of an m-row matrix at position (i - 1) + m * (j - 1), 1-based i and j.
#pragma once

#include <array>
#include <cstdint>

namespace latfit {

struct Tencom {
  // Refinement: columns 1-7 the normal matrix, 8-14 the identity and then its inverse.
  // Afterwards rows and columns 1-6 hold the variance-covariance matrix of the tensor.
  std::array<float, 7 * 14> ANORM{};
  // The design row while the normal equations are built; then g11 g22 g33 g12 g13 g23
  // and the correction parameter.
  std::array<float, 7> PAR{};
  std::array<float, 6 * 6> DERIV{};
  std::int32_t IPOW1 = 0;  // exponent of Angstrom shown with the tensor elements
  std::int32_t IPOW2 = 0;  // exponent shown with the cell vectors; > 0 selects the short report

  float& anorm(int i, int j) { return ANORM[(i - 1) + 7 * (j - 1)]; }
  float anorm(int i, int j) const { return ANORM[(i - 1) + 7 * (j - 1)]; }
  // Inv(p, q) of the refinement, kept in columns 8 to 14.
  float& inv(int p, int q) { return anorm(p, 7 + q); }
  float inv(int p, int q) const { return anorm(p, 7 + q); }
  float& par(int i) { return PAR[i - 1]; }
  float par(int i) const { return PAR[i - 1]; }
  float& deriv(int i, int j) { return DERIV[(i - 1) + 6 * (j - 1)]; }
  float deriv(int i, int j) const { return DERIV[(i - 1) + 6 * (j - 1)]; }
};

}  // namespace latfit
