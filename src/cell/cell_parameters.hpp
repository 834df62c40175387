// The cell of a metric tensor: edges, cosines and angles with their e.s.d.s, and the
// variance-covariance and correlation matrices of edges and cosines.
#pragma once

#include <array>

#include "cell/tencom.hpp"
#include "records/channel.hpp"

namespace latfit {

// METRIC's work data. VEC and SIGV run in computation order: the edges along axes 1, 2, 3;
// the cosines of the angles between axes (1,2), (1,3), (2,3); then those angles in degrees.
struct CellParameters {
  std::array<float, 6> SIGG{};  // e.s.d.s of the tensor elements
  std::array<float, 9> VEC{};
  std::array<float, 9> SIGV{};
  std::array<float, 6 * 6> VCV{};  // of VEC(1..6), column by column
  std::array<float, 6 * 6> CRV{};

  float& sigg(int k) { return SIGG[k - 1]; }
  float sigg(int k) const { return SIGG[k - 1]; }
  float& vec(int k) { return VEC[k - 1]; }
  float vec(int k) const { return VEC[k - 1]; }
  float& sigv(int k) { return SIGV[k - 1]; }
  float sigv(int k) const { return SIGV[k - 1]; }
  float& vcv(int i, int j) { return VCV[(i - 1) + 6 * (j - 1)]; }
  float vcv(int i, int j) const { return VCV[(i - 1) + 6 * (j - 1)]; }
  float& crv(int i, int j) { return CRV[(i - 1) + 6 * (j - 1)]; }
  float crv(int i, int j) const { return CRV[(i - 1) + 6 * (j - 1)]; }
};

// From the tensor in PAR(1..6) and its variance-covariance matrix in ANORM(1..6, 1..6),
// which stay unchanged. Writes the tensor's correlation matrix into rows 1-6 of ANORM
// columns 7-12 and the cell's derivatives into DERIV. Bad arguments of square root and arc
// cosine are reported on `screen`.
CellParameters cell_parameters(Tencom& tencom, records::Channel& screen);

}  // namespace latfit
