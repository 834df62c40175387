// The full report's section for the cubic reciprocal cell of tests/unit/support/cells.hpp.
#pragma once

#include <string>
#include <vector>

namespace latfit::fixtures {

// The variance-covariance and correlation rows of a cubic cell, where every element of the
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

// The tensor block and the cell block of cubic_reciprocal().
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

}  // namespace latfit::fixtures
