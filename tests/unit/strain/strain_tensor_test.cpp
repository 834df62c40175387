#include "strain/strain_tensor.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "strain/frame.hpp"

namespace latfit::strain {
namespace {

const Cell kReference{5.1, 6.2, 7.3, 85.0, 95.0, 100.0};
const Cell kStrained{5.13, 6.18, 7.35, 85.4, 94.6, 100.3};

// Two triclinic cells by hand: M₀ as the Cholesky factor of the reference's metric tensor, then
// E = ½ (M₀⁻ᵀ G M₀⁻¹ − I); E11 = ½ ((a/a₀)² − 1) is the check one can do on paper.
TEST(StrainTensor, TriclinicLagrangianByHand) {
  const Matrix3 m0 = orthogonalisation(kReference.parameters());
  const double expected_m0[3][3] = {{5.1, -1.076618701534968, -0.6362369220579052},
                                    {0.0, 6.105808068675691, 0.5338661666401552},
                                    {0.0, 0.0, 7.252598809745871}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(m0[i][j], expected_m0[i][j], 1e-14) << i << j;
  const Vector6 e = components_of(strain_tensor(kStrained, kReference, StrainKind::lagrangian));
  const double expected[6] = {0.005899653979238861,   -0.00414456339161684, 0.007957292419105477,
                              -0.0018159446243420363, 0.003636868915001819, -0.0027353245687859254};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(e[k], expected[k], 1e-15) << k;
  EXPECT_NEAR(e[0], 0.5 * ((5.13 / 5.1) * (5.13 / 5.1) - 1.0), 1e-15);
}

// The finite strains against each other: the Eulerian e and Lagrangian E of one deformation
// are related by e = F⁻ᵀ E F⁻¹; for a pure stretch along a they are ½(1 − 1/s²) and ½(s² − 1),
// and the infinitesimal is s − 1.
TEST(StrainTensor, KindsOfAStretchAlongA) {
  const double s = 1.01;
  const Cell ref{5.0, 6.0, 7.0, 90, 90, 90}, cell{5.0 * s, 6.0, 7.0, 90, 90, 90};
  EXPECT_NEAR(strain_tensor(cell, ref, StrainKind::lagrangian)[0][0], 0.5 * (s * s - 1), 1e-15);
  EXPECT_NEAR(strain_tensor(cell, ref, StrainKind::eulerian)[0][0], 0.5 * (1 - 1 / (s * s)), 1e-15);
  EXPECT_NEAR(strain_tensor(cell, ref, StrainKind::infinitesimal)[0][0], s - 1, 1e-15);
  for (const StrainKind kind :
       {StrainKind::lagrangian, StrainKind::eulerian, StrainKind::infinitesimal})
    for (const double e : components_of(strain_tensor(ref, ref, kind))) EXPECT_NEAR(e, 0.0, 1e-30);
}

// The forward-differentiated Jacobians against central differences, for every kind.
TEST(StrainTensor, JacobiansMatchFiniteDifferences) {
  for (const StrainKind kind :
       {StrainKind::lagrangian, StrainKind::eulerian, StrainKind::infinitesimal}) {
    const StrainWithJacobian j = strain_with_jacobian(kStrained, kReference, kind);
    EXPECT_EQ(j.components, components_of(strain_tensor(kStrained, kReference, kind)));
    for (int i = 0; i < 12; ++i) {
      Vector6 p = (i < 6 ? kStrained : kReference).parameters();
      const double h = 1e-6 * p[i % 6];
      const auto at = [&](double shift) {
        Vector6 q = p;
        q[i % 6] += shift;
        const Cell moved = Cell::from_parameters(q);
        return components_of(i < 6 ? strain_tensor(moved, kReference, kind)
                                   : strain_tensor(kStrained, moved, kind));
      };
      const Vector6 up = at(h), down = at(-h);
      for (int k = 0; k < 6; ++k) {
        const double fd = (up[k] - down[k]) / (2 * h);
        const double exact = i < 6 ? j.by_cell[k][i] : j.by_reference[k][i - 6];
        EXPECT_NEAR(exact, fd, 1e-8 * std::fmax(1.0, std::fabs(fd))) << k << " by " << i;
      }
    }
  }
}

TEST(CellVolume, GradientMatchesFiniteDifferences) {
  const Vector6 g = cell_volume_gradient(kReference);
  for (int i = 0; i < 6; ++i) {
    Vector6 up = kReference.parameters(), down = up;
    const double h = 1e-6 * up[i];
    up[i] += h;
    down[i] -= h;
    const double fd =
        (cell_volume(Cell::from_parameters(up)) - cell_volume(Cell::from_parameters(down))) /
        (2 * h);
    EXPECT_NEAR(g[i], fd, 1e-7 * std::fabs(fd)) << i;
  }
  // det G of the metric tensor is V², from the frame's factor M: V = det M.
  const Matrix3 m = orthogonalisation(kReference.parameters());
  EXPECT_NEAR(cell_volume(kReference), m[0][0] * m[1][1] * m[2][2], 1e-11);
}

TEST(CellFault, NamesWhatCannotBeACell) {
  const struct {
    Cell cell;
    const char* fault;
  } cases[] = {
      {{0.0, 6, 7, 90, 90, 90}, "edge is not positive"},
      {{5, -6, 7, 90, 90, 90}, "edge is not positive"},
      {{5, 6, 7, 0, 90, 90}, "outside (0, 180)"},
      {{5, 6, 7, 90, 180, 90}, "outside (0, 180)"},
      {{5, 6, 7, 120, 120, 120}, "close no cell"},  // flat: the three angles sum to 360°
      {{5, 6, 7, 30, 30, 90}, "close no cell"},
      {{5, 6, NAN, 90, 90, 90}, "not a finite number"},
  };
  for (const auto& c : cases) {
    const auto fault = cell_fault(c.cell);
    ASSERT_TRUE(fault) << c.fault;
    EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
  }
  EXPECT_FALSE(cell_fault(kReference));
}

}  // namespace
}  // namespace latfit::strain
