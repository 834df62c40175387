// Cells the cell steps are tried on: a cubic cell of edge 5 Angstrom as its reciprocal tensor,
// g11 = g22 = g33 = 0.04 A**-2 with V(i,j) = 1e-8 for i, j <= 3, and the section of the full
// report METRIC writes for it; and a monoclinic direct cell.
#pragma once

#include <string>
#include <vector>

#include "cell/tencom.hpp"

namespace latfit::cell_test {

// The reciprocal tensor elements without variances.
inline Tencom cubic_reciprocal_elements() {
  Tencom t;
  for (int k = 1; k <= 3; ++k) t.par(k) = 0.04f;
  t.IPOW1 = -2;
  t.IPOW2 = -1;
  return t;
}

// The three edges vary together, fully correlated.
inline Tencom cubic_reciprocal() {
  Tencom t = cubic_reciprocal_elements();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t.anorm(i, j) = 1.0e-8f;
  return t;
}

// The variance-covariance and correlation rows of such a cell, where every element of the
// upper left 3 x 3 block is `variance`.
inline std::vector<std::string> cubic_covariance_rows(const std::string& variance) {
  const std::string edge = "  " + variance + "  " + variance + "  " + variance +
                           "  0.000000E+00  0.000000E+00  0.000000E+00         ";
  const std::string zero =
      "  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00  0.000000E+00   "
      "      ";
  return {edge + "1.0000 1.0000 1.0000 0.0000 0.0000 0.0000",
          edge + "1.0000 1.0000 1.0000 0.0000 0.0000 0.0000",
          edge + "1.0000 1.0000 1.0000 0.0000 0.0000 0.0000",
          zero + "0.0000 0.0000 0.0000 1.0000 0.0000 0.0000",
          zero + "0.0000 0.0000 0.0000 0.0000 1.0000 0.0000",
          zero + "0.0000 0.0000 0.0000 0.0000 0.0000 1.0000"};
}

// What METRIC writes on the full report for cubic_reciprocal().
inline std::vector<std::string> cubic_reciprocal_section() {
  std::vector<std::string> lines = {
      " METRIC TENSOR ELEMENTS AND THEIR E.S.D-S LISTED IN THE ORDER 11, 22, 33, 12, 13, 23 "
      "IN A**-2",
      "  0.400000E-01  0.400000E-01  0.400000E-01  0.000000E+00  0.000000E+00  0.000000E+00",
      "  0.100000E-03  0.100000E-03  0.100000E-03  0.000000E+00  0.000000E+00  "
      "0.000000E+00VARIANCE-COVARIANCE AND CORRELATION MATRICES"};
  const auto append = [&lines](const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
  };
  append(cubic_covariance_rows("0.100000E-07"));
  append({" VECTORS IN A**-1  -- A, B, C, COSA, COSB, COSC, ALPHA, BETA, GAMMA, AND THEIR E.S.D-S",
          "      0.200000      0.200000      0.200000      0.000000      0.000000      0.000000   "
          "  90.000000     90.000000     90.000000",
          "      0.000250      0.000250      0.000250      0.000000      0.000000      0.000000   "
          "   0.000000      0.000000      0.000000",
          "VARIANCE-COVARIANCE AND CORRELATION MATRICES"});
  append(cubic_covariance_rows("0.625000E-07"));
  return lines;
}

// A monoclinic direct tensor with independent variances: edges 5, 6, 7 and a cos(beta) of -0.1.
inline Tencom monoclinic_direct() {
  Tencom t;
  const float g[6] = {25.0f, 36.0f, 49.0f, 0.0f, -3.5f, 0.0f};
  const float v[6] = {1.0e-4f, 2.0e-4f, 3.0e-4f, 0.0f, 4.0e-5f, 0.0f};
  for (int k = 1; k <= 6; ++k) {
    t.par(k) = g[k - 1];
    t.anorm(k, k) = v[k - 1];
  }
  return t;
}

}  // namespace latfit::cell_test
