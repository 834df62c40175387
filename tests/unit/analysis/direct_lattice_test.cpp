/*
 * Feeds direct_lattice six-element reciprocal tensors and checks the cell that comes back: known
 * cells must survive the round trip, and tensors that describe no real cell must yield NaN.
 */
#include "analysis/direct_lattice.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for isnan

#include "synthetic_fit.hpp"

namespace latfit::analysis {
namespace {

// Round trip through the test's reciprocal-cell formulas; V from the edges and angles.
TEST(DirectLattice, InvertsTheReciprocalCell) {
  const analysis_test::Cell cells[] = {
      {6.125, 7.304, 8.211, 95.31, 103.72, 88.45},
      {4.913, 4.913, 5.405, 90, 90, 120},
      {5.427, 5.427, 5.427, 55.28, 55.28, 55.28},
      {5.2, 7.1, 8.3, 90, 104.5, 90},
  };
  const double r = analysis_test::kPi / 180;
  for (const auto& c : cells) {
    const DirectLattice d = direct_lattice(analysis_test::reciprocal_of(c));
    EXPECT_NEAR(d.a, c.a, 1e-12);
    EXPECT_NEAR(d.b, c.b, 1e-12);
    EXPECT_NEAR(d.c, c.c, 1e-12);
    EXPECT_NEAR(d.alpha, c.alpha, 1e-10);
    EXPECT_NEAR(d.beta, c.beta, 1e-10);
    EXPECT_NEAR(d.gamma, c.gamma, 1e-10);
    const double ca = std::cos(c.alpha * r), cb = std::cos(c.beta * r), cg = std::cos(c.gamma * r);
    // For the cell with angles 90, 90, 120, cg = -0.5 and the root is sqrt(1 - 0.25) ≈ 0.866, so V
    // = 0.866·a·b·c.
    EXPECT_NEAR(d.volume,
                c.a * c.b * c.c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg),
                1e-9);
  }
}

TEST(DirectLattice, NotPositiveDefiniteIsNaN) {
  // In turn: a zero third diagonal element, a leading 2×2 block with determinant 1·1 - 1·1 = 0,
  // negative diagonal elements, and a NaN element.
  for (const auto& g : {std::array<double, 6>{1, 1, 0, 0, 0, 0},
                        {1, 1, 1, 1, 0, 0},
                        {-1, -1, -1, 0, 0, 0},
                        {1, 1, 1, 0, 0, std::nan("")}}) {
    const DirectLattice d = direct_lattice(g);
    EXPECT_TRUE(std::isnan(d.a) && std::isnan(d.gamma) && std::isnan(d.volume));
  }
}

}  // namespace
}  // namespace latfit::analysis
