#include "strain/symmetric_eigen.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "strain/crystal_direction.hpp"
#include "strain/frame.hpp"

namespace latfit::strain {
namespace {

// A v = λ v, orthonormal vectors and ascending values, also for repeated eigenvalues and an
// already diagonal matrix.
TEST(SymmetricEigen, DecomposesRepeatedAndGeneralMatrices) {
  const Matrix3 cases[] = {
      {{{3e-3, 0, 0}, {0, -1e-3, 0}, {0, 0, 2e-3}}},
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
      {{{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}},  // 1, 1, 4
      {{{4e-3, -1.2e-3, 0.7e-3}, {-1.2e-3, -2e-3, 2.5e-3}, {0.7e-3, 2.5e-3, 1e-4}}},
      {{{1, 1e-9, 0}, {1e-9, 1, 0}, {0, 0, 1 + 1e-12}}},
      {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
  };
  for (const Matrix3& a : cases) {
    const SymmetricEigen e = symmetric_eigen(a);
    double scale = 0;
    for (const auto& row : a)
      for (const double x : row) scale = std::fmax(scale, std::fabs(x));
    for (int i = 0; i < 3; ++i) {
      if (i > 0) {
        EXPECT_LE(e.value[i - 1], e.value[i]);
      }
      for (int j = 0; j < 3; ++j) {
        double dot = 0, av = 0;
        for (int k = 0; k < 3; ++k) dot += e.vector[i][k] * e.vector[j][k];
        EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-14);
        for (int k = 0; k < 3; ++k) av += a[j][k] * e.vector[i][k];
        EXPECT_NEAR(av, e.value[i] * e.vector[i][j], 1e-14 * std::fmax(scale, 1e-300));
      }
    }
  }
  const SymmetricEigen e = symmetric_eigen({{{2, 1, 1}, {1, 2, 1}, {1, 1, 2}}});
  EXPECT_NEAR(e.value[0], 1.0, 1e-15);
  EXPECT_NEAR(e.value[1], 1.0, 1e-15);
  EXPECT_NEAR(e.value[2], 4.0, 1e-15);
}

TEST(NearestDirection, SmallestIndicesWithinTheTolerance) {
  const Cell cubic{5, 5, 5, 90, 90, 90}, mono{5.2, 7.1, 8.3, 90, 104.5, 90};
  const double r = 1 / std::sqrt(3.0), d = 1.0 * kRadiansPerDegree;
  const struct {
    Vector3 axis;
    Cell cell;
    std::array<int, 3> uvw;
  } cases[] = {
      {{1, 0, 0}, cubic, {1, 0, 0}},
      {{0, -1, 0}, cubic, {0, -1, 0}},
      {{r, r, r}, cubic, {1, 1, 1}},
      // 1° off [111], within 2°: still [111], though [554] or so is nearer.
      {{r * std::cos(d) + std::sin(d) / std::sqrt(2.0),
        r * std::cos(d) - std::sin(d) / std::sqrt(2.0), r * std::cos(d)},
       cubic,
       {1, 1, 1}},
      {{0, 1, 0}, mono, {0, 1, 0}},  // b is the frame's y in a monoclinic b cell
      {{0, 0, 1}, mono, {2, 0, 5}},  // c* is no lattice row: [205] is within 0.1°, [103] 2.5°
  };
  for (const auto& c : cases) {
    const CrystalDirection found = nearest_direction(c.axis, c.cell);
    EXPECT_EQ(found.uvw, c.uvw) << found.uvw[0] << found.uvw[1] << found.uvw[2];
    EXPECT_LE(found.angle, kDirectionTolerance);
  }
  // Far from every small row: the nearest of all, with its angle.
  const CrystalDirection far = nearest_direction({0.3, 0.8, std::sqrt(1 - 0.73)}, cubic);
  EXPECT_GT(far.angle, 0.0);
  EXPECT_LT(far.angle, 5.0);
}

}  // namespace
}  // namespace latfit::strain
