/*
 * Checks the direct and reciprocal cells, with their s.u.s and covariances, that
 * propagate_cell_uncertainty derives from a refined reciprocal tensor. A table describes each
 * crystal system by its free parameters; from it the helpers build a tensor and a covariance that
 * obey the same ties, and refined packs both as input. The results are then held against two
 * independent roads, numerical derivatives of a separate cell formula and the spread of randomly
 * drawn cells. Further tests use numbers worked by hand, the wavelength term, runs without degrees
 * of freedom and input that cannot give a finite cell.
 */
#include "analysis/cell_uncertainty.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace latfit::analysis {
namespace {

using Tensor = std::array<double, 6>;
// Direct a b c α β γ V, then reciprocal a* b* c* α* β* γ* V*.
using Cell14 = std::array<double, 14>;
constexpr double degrees_per_radian = 180.0 / std::numbers::pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The cell by another road than the library's: the reciprocal cell straight from g*, then the
// direct cell by the reciprocal-to-direct relations (Giacovazzo, ch. 2), with no matrix inverse.
Cell14 cell_by_reciprocal_relations(const Tensor& g) {
  const double as = std::sqrt(g[0]), bs = std::sqrt(g[1]), cs = std::sqrt(g[2]);
  // The tensor is stored as g11 g22 g33 g12 g13 g23, so the cosine of α* comes from element 5 and
  // that of γ* from element 3. Swapping them would exchange the angles without any other sign of
  // error.
  const double ca = g[5] / (bs * cs), cb = g[4] / (as * cs), cg = g[3] / (as * bs);
  const double sa = std::sqrt(1 - ca * ca), sb = std::sqrt(1 - cb * cb),
               sg = std::sqrt(1 - cg * cg);
  // This is the general triclinic volume, so the function accepts tensors that break a system's
  // ties. The finite differences depend on that, since they move one element at a time.
  const double vs = as * bs * cs * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  const auto angle = [](double cosine) { return std::acos(cosine) * degrees_per_radian; };
  // For a cubic tensor with 0.04 on the diagonal, as = bs = cs = 0.2 and vs = 0.008, which gives a
  // = 0.2 × 0.2 × 1 / 0.008 = 5. The order of the fourteen values must stay that of Cell14,
  // because the tests reach the reciprocal half by adding 7 to an index.
  return {bs * cs * sa / vs,
          as * cs * sb / vs,
          as * bs * sg / vs,
          angle((cb * cg - ca) / (sb * sg)),
          angle((ca * cg - cb) / (sa * sg)),
          angle((ca * cb - cg) / (sa * sb)),
          1 / vs,
          as,
          bs,
          cs,
          angle(ca),
          angle(cb),
          angle(cg),
          vs};
}

// Element k of the tensor is factor × free parameter `free` (free < 0: fixed at zero).
struct Tie {
  int free;
  double factor;
};

// The layout of a b c α β γ V: f free, a tied to a, A tied to α; fixed at 9 90°, 2 120°, 6 60°.
struct SystemCase {
  CrystalSystem system;
  int free_count;
  std::array<Tie, 6> element;  // g11 g22 g33 g12 g13 g23
  const char* direct;
  const char* reciprocal;
};

// The negative index marks an element the symmetry holds at zero. Code that reads the table must
// test for it before using free as an index.
constexpr Tie none{-1, 0.0};
// The hexagonal row reads: g11 and g22 are both parameter 0, g33 is parameter 1, and g12 is half
// of parameter 0. That half makes cos γ* = 0.5, hence 60° in the reciprocal layout and 120° in the
// direct one.
const SystemCase systems[] = {
    {CrystalSystem::triclinic,
     6,
     {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
     "fffffff",
     "fffffff"},
    {CrystalSystem::monoclinic_c,
     4,
     {{{0, 1}, {1, 1}, {2, 1}, {3, 1}, none, none}},
     "fff99ff",
     "fff99ff"},
    {CrystalSystem::monoclinic_b,
     4,
     {{{0, 1}, {1, 1}, {2, 1}, none, {3, 1}, none}},
     "fff9f9f",
     "fff9f9f"},
    {CrystalSystem::monoclinic_a,
     4,
     {{{0, 1}, {1, 1}, {2, 1}, none, none, {3, 1}}},
     "ffff99f",
     "ffff99f"},
    {CrystalSystem::orthorhombic,
     3,
     {{{0, 1}, {1, 1}, {2, 1}, none, none, none}},
     "fff999f",
     "fff999f"},
    {CrystalSystem::tetragonal,
     2,
     {{{0, 1}, {0, 1}, {1, 1}, none, none, none}},
     "faf999f",
     "faf999f"},
    {CrystalSystem::hexagonal,
     2,
     {{{0, 1}, {0, 1}, {1, 1}, {0, 0.5}, none, none}},
     "faf992f",
     "faf996f"},
    {CrystalSystem::rhombohedral,
     2,
     {{{0, 1}, {0, 1}, {0, 1}, {1, 1}, {1, 1}, {1, 1}}},
     "faafAAf",
     "faafAAf"},
    {CrystalSystem::cubic, 1, {{{0, 1}, {0, 1}, {0, 1}, none, none, none}}, "faa999f", "faa999f"},
};

// A triclinic tensor (Å⁻²) whose elements give each system its free parameters.
constexpr Tensor triclinic_tensor{0.031, 0.024, 0.012, 0.0021, -0.0017, 0.0013};

// Spreads the free parameters over the six elements; those without a parameter keep the zero they
// start with. Hexagonal q = {0.031, 0.012} becomes {0.031, 0.031, 0.012, 0.0155, 0, 0}.
Tensor tensor_of(const SystemCase& s, const std::vector<double>& q) {
  Tensor p{};
  for (std::size_t k = 0; k < 6; ++k)
    if (s.element[k].free >= 0) p[k] = s.element[k].factor * q[std::size_t(s.element[k].free)];
  return p;
}

// Goes the other way from tensor_of: it picks from the triclinic tensor a value for each free
// parameter. Only elements with factor 1 are read, as only they equal their parameter.
std::vector<double> free_parameters(const SystemCase& s) {
  std::vector<double> q(std::size_t(s.free_count));
  // Counting down lets the lowest element win when several share a parameter. For the tetragonal
  // system g22 first writes 0.024 into parameter 0, then g11 overwrites it with 0.031.
  for (std::size_t k = 6; k-- > 0;)
    if (s.element[k].free >= 0 && s.element[k].factor == 1.0)
      q[std::size_t(s.element[k].free)] = triclinic_tensor[k];
  return q;
}

using Square = std::vector<std::vector<double>>;

// A random covariance of the free parameters, A Aᵀ with A's entries of order 2e-5 Å⁻²
// (relative s.u.s near 1e-3), and its lower triangle A itself as the Cholesky-like factor.
Square random_factor(int n, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> u(-2e-5, 2e-5);
  Square a(std::size_t(n), std::vector<double>(std::size_t(n), 0.0));
  for (std::size_t i = 0; i < a.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) a[i][j] = u(rng);
    // The diagonal lies between 2e-5 and 4e-5 and is never zero, so the triangle is invertible and
    // A Aᵀ is positive definite. Each free parameter thus has a real spread, which the tests
    // divide by or scale their tolerances with.
    a[i][i] = 2e-5 + std::fabs(u(rng));
  }
  return a;
}

// The tensor's covariance C M Cᵀ, M = A Aᵀ, through the constraint Jacobian C.
Matrix6 tensor_covariance(const SystemCase& s, const Square& a) {
  const std::size_t n = a.size();
  Square m(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t k = 0; k < n; ++k) m[i][j] += a[i][k] * a[j][k];
  Matrix6 v{};
  // Tied elements receive fully correlated entries. In the hexagonal system v[0][1] equals
  // v[0][0], v[0][3] is half of it and v[3][3] a quarter, all from the one variance m[0][0]. Rows
  // and columns of elements fixed at zero stay zero.
  for (std::size_t k = 0; k < 6; ++k)
    for (std::size_t l = 0; l < 6; ++l)
      if (s.element[k].free >= 0 && s.element[l].free >= 0)
        v[k][l] = s.element[k].factor * s.element[l].factor *
                  m[std::size_t(s.element[k].free)][std::size_t(s.element[l].free)];
  return v;
}

// Ten degrees of freedom are enough for s.u.s to be reported. The wavelength's own uncertainty is
// not set here; the tests that need it, or need no degrees of freedom, change the returned struct.
RefinedTensor refined(CrystalSystem system, const Tensor& g, const Matrix6& covariance) {
  RefinedTensor r;
  r.system = system;
  r.reciprocal_tensor = g;
  r.covariance = covariance;
  r.degrees_of_freedom = 10;
  r.wavelength = 1.5406;
  return r;
}

// Returns a reference into r, not a copy, so r has to outlive the use of the result.
const CellWithUncertainty& half(const CellUncertainty& r, bool reciprocal) {
  return reciprocal ? r.reciprocal : r.direct;
}

// Layout letters and values of both cells against the table.
void expect_layout(const CellUncertainty& r, const SystemCase& s) {
  for (const bool reciprocal : {false, true}) {
    const char* layout = reciprocal ? s.reciprocal : s.direct;
    for (std::size_t p = 0; p < cell_parameter_count; ++p) {
      SCOPED_TRACE(testing::Message() << (reciprocal ? "reciprocal " : "direct ") << p);
      const CellValue& v = half(r, reciprocal).parameter[p];
      const char letter = layout[p];
      if (letter == 'f') {
        EXPECT_EQ(v.constraint, Constraint::free);
        EXPECT_EQ(v.governor, CellParameter{p});
      } else if (letter == 'a' || letter == 'A') {
        const CellParameter governor = letter == 'a' ? CellParameter::a : CellParameter::alpha;
        EXPECT_EQ(v.constraint, Constraint::tied);
        EXPECT_EQ(v.governor, governor);
        // Compared exactly and not within a tolerance: a tied parameter must carry the very value
        // and s.u. of its governor, not one computed along another path with its own rounding.
        EXPECT_EQ(v.value, half(r, reciprocal)[governor].value);
        EXPECT_EQ(v.su, half(r, reciprocal)[governor].su);
      } else {
        EXPECT_EQ(v.constraint, Constraint::fixed);
        EXPECT_EQ(v.value, letter == '9' ? 90.0 : letter == '2' ? 120.0 : 60.0);
        EXPECT_FALSE(v.su.has_value());
        // The covariance is read without a check, so this helper may only be given results that
        // have one, which means positive degrees of freedom. A fixed angle must have no covariance
        // with any of the seven parameters.
        for (std::size_t q = 0; q < cell_parameter_count; ++q)
          EXPECT_EQ((*half(r, reciprocal).covariance)[p][q], 0.0);
      }
    }
  }
}

// Every value and s.u. of every system against central differences of the other road,
// propagated with the same tensor covariance.
TEST(CellUncertainty, MatchesFiniteDifferencesInEverySystem) {
  std::mt19937_64 rng(15);
  for (const SystemCase& s : systems) {
    SCOPED_TRACE(static_cast<int>(s.system));
    const Tensor g = tensor_of(s, free_parameters(s));
    const Matrix6 v = tensor_covariance(s, random_factor(s.free_count, rng));
    const CellUncertainty r = propagate_cell_uncertainty(refined(s.system, g, v));
    ASSERT_TRUE(r.finite);
    EXPECT_EQ(r.wavelength_term, WavelengthTerm::added);  // with σλ = 0
    expect_layout(r, s);

    std::array<Tensor, 14> jacobian{};
    // Each element is moved alone, even where the system ties it to others. The ties enter later
    // through v, whose correlated entries recombine the six separate derivatives.
    for (std::size_t k = 0; k < 6; ++k) {
      // The step is a compromise. Relative to the nonzero elements it is about 3e-7 to 8e-6, so
      // the truncation error of a central difference, of the order of its square, and the rounding
      // error both stay far below the tolerance of 1e-6.
      constexpr double h = 1e-8;  // Å⁻², against elements of 0.002 to 0.03
      Tensor up = g, down = g;
      up[k] += h;
      down[k] -= h;
      const Cell14 hi = cell_by_reciprocal_relations(up), lo = cell_by_reciprocal_relations(down);
      for (std::size_t i = 0; i < 14; ++i) jacobian[i][k] = (hi[i] - lo[i]) / (2 * h);
    }
    // Propagates the covariance as J V Jᵀ for all fourteen values at once. The blocks that couple
    // the direct with the reciprocal cell are computed too but not compared.
    std::array<std::array<double, 14>, 14> fd{};
    for (std::size_t i = 0; i < 14; ++i)
      for (std::size_t j = 0; j < 14; ++j)
        for (std::size_t k = 0; k < 6; ++k)
          for (std::size_t l = 0; l < 6; ++l) fd[i][j] += jacobian[i][k] * v[k][l] * jacobian[j][l];

    const Cell14 values = cell_by_reciprocal_relations(g);
    for (const bool reciprocal : {false, true}) {
      const CellWithUncertainty& cell = half(r, reciprocal);
      const std::size_t o = reciprocal ? 7 : 0;
      for (std::size_t p = 0; p < cell_parameter_count; ++p) {
        SCOPED_TRACE(testing::Message() << (reciprocal ? "reciprocal " : "direct ") << p);
        const CellValue& c = cell.parameter[p];
        EXPECT_NEAR(c.value, values[o + p], 1e-12 * std::fabs(values[o + p]));
        if (c.constraint == Constraint::fixed) {
          // For a fixed angle the derivatives do not vanish one by one; they cancel through v.
          // Scaling g11, g22 and g12 of a hexagonal cell together leaves cos γ* at 0.5. What
          // remains is rounding, which can make the variance slightly negative, hence the fabs
          // under the root.
          EXPECT_LT(std::sqrt(std::fabs(fd[o + p][o + p])), 1e-8);  // truly without spread
          continue;
        }
        const double sigma = std::sqrt(fd[o + p][o + p]);
        ASSERT_TRUE(c.su.has_value());
        EXPECT_NEAR(*c.su, sigma, 1e-6 * sigma);
        for (std::size_t q = 0; q < cell_parameter_count; ++q) {
          // The reference variance of a fixed parameter is only rounding noise, and the tolerance
          // below is scaled by its root, so comparing that column would demand agreement to almost
          // nothing.
          if (cell[CellParameter{q}].constraint == Constraint::fixed) continue;
          EXPECT_NEAR((*cell.covariance)[p][q], fd[o + p][o + q],
                      1e-6 * sigma * std::sqrt(fd[o + q][o + q]))
              << q;
        }
      }
    }
  }
}

// The s.u.s against the spread of 10⁴ cells drawn from the covariance of the free parameters.
TEST(CellUncertainty, MatchesMonteCarloSpreadInEverySystem) {
  std::mt19937_64 rng(1915);
  std::normal_distribution<double> normal;
  constexpr int draws = 10000;
  for (const SystemCase& s : systems) {
    SCOPED_TRACE(static_cast<int>(s.system));
    const std::vector<double> q0 = free_parameters(s);
    const Square a = random_factor(s.free_count, rng);
    const CellUncertainty r =
        propagate_cell_uncertainty(refined(s.system, tensor_of(s, q0), tensor_covariance(s, a)));
    ASSERT_TRUE(r.finite);

    std::array<double, 14> sum{}, sum_of_squares{};
    std::vector<double> z(q0.size()), q(q0.size());
    for (int n = 0; n < draws; ++n) {
      for (double& x : z) x = normal(rng);
      for (std::size_t i = 0; i < q.size(); ++i) {
        q[i] = q0[i];
        // With z independent and of unit variance, q0 + A z has the covariance A Aᵀ, the same
        // matrix that tensor_covariance builds from a. The sum stops at i because a is a lower
        // triangle.
        for (std::size_t j = 0; j <= i; ++j) q[i] += a[i][j] * z[j];
      }
      RefinedTensor drawn = refined(s.system, tensor_of(s, q), {});
      // With no degrees of freedom only the values are computed, and these are all a drawn cell
      // has to supply.
      drawn.degrees_of_freedom = 0;
      const CellUncertainty d = propagate_cell_uncertainty(drawn);
      for (std::size_t p = 0; p < cell_parameter_count; ++p) {
        // Deviations from the central cell are summed in place of the values themselves. They are
        // small, so the variance formed below does not lose its digits in the difference of two
        // large sums.
        const double x = d.direct.parameter[p].value - r.direct.parameter[p].value;
        const double y = d.reciprocal.parameter[p].value - r.reciprocal.parameter[p].value;
        sum[p] += x;
        sum_of_squares[p] += x * x;
        sum[7 + p] += y;
        sum_of_squares[7 + p] += y * y;
      }
    }
    for (const bool reciprocal : {false, true})
      for (std::size_t p = 0; p < cell_parameter_count; ++p) {
        const CellValue& c = half(r, reciprocal).parameter[p];
        if (c.constraint == Constraint::fixed) continue;
        const std::size_t i = (reciprocal ? 7 : 0) + p;
        const double mean = sum[i] / draws;
        const double spread = std::sqrt((sum_of_squares[i] - draws * mean * mean) / (draws - 1));
        // The standard deviation of 10000 normal draws is itself uncertain by about 1/√20000 = 0.7
        // %, so 3 % leaves room for roughly four such deviations. The comparison is a ratio
        // because lengths, angles and volumes differ widely in size.
        EXPECT_NEAR(spread / *c.su, 1.0, 0.03) << (reciprocal ? "reciprocal " : "direct ") << p;
      }
  }
}

// In a cubic cell g11, g22 and g33 are one parameter, so the off-diagonal entries equal the
// variance. A diagonal matrix would describe three independent elements. The same block serves to
// fill in NaN or infinity.
Matrix6 cubic_covariance(double variance) {
  Matrix6 v{};
  for (std::size_t i = 0; i < 3; ++i)
    for (std::size_t j = 0; j < 3; ++j) v[i][j] = variance;
  return v;
}

// a = 5 Å, σ(g11) = 1e-5 Å⁻²: σ(a) = a³σ(g11)/2 = 6.25e-4 Å, σ(V) = 3a²σ(a) = 0.046875 Å³;
// a* = 0.2 Å⁻¹, σ(a*) = σ(g11)/(2a*) = 2.5e-5, σ(V*) = 3a*²σ(a*) = 3e-6.
TEST(CellUncertainty, CubicByHand) {
  const CellUncertainty r = propagate_cell_uncertainty(
      refined(CrystalSystem::cubic, {0.04, 0.04, 0.04, 0, 0, 0}, cubic_covariance(1e-10)));
  ASSERT_TRUE(r.finite);
  EXPECT_NEAR(r.direct.a().value, 5.0, 1e-14);
  EXPECT_NEAR(*r.direct.a().su, 6.25e-4, 1e-16);
  EXPECT_NEAR(r.direct.volume().value, 125.0, 1e-12);
  EXPECT_NEAR(*r.direct.volume().su, 3 * 25 * 6.25e-4, 1e-14);
  EXPECT_NEAR(*r.reciprocal.a().su, 2.5e-5, 1e-18);
  EXPECT_NEAR(*r.reciprocal.volume().su, 3e-6, 1e-18);
  // The edges move together: cov(a, c) = var(a), cov(a, V) = σ(a) σ(V).
  EXPECT_NEAR((*r.direct.covariance)[0][2], 6.25e-4 * 6.25e-4, 1e-20);
  EXPECT_NEAR((*r.direct.covariance)[0][6], 6.25e-4 * 0.046875, 1e-18);
}

// a = 4 Å, c = 10 Å, σ(g11) = 2e-5, σ(g33) = 1e-5: σ(a) = 6.4e-4, σ(c) = 5e-3 and
// σ(V)² = (2ac σ(a))² + (a² σ(c))² = 0.0512² + 0.08², σ(V) = 0.0949812. Treating g11 and g22
// as independent would halve the first term: 0.0878681, too small.
TEST(CellUncertainty, TetragonalVolumeKeepsTheTiedCorrelation) {
  Matrix6 v{};
  // All four entries are (2e-5)², since g11 and g22 are one number; the zero entries left between
  // this block and g33 keep c independent of a.
  v[0][0] = v[1][1] = v[0][1] = v[1][0] = 4e-10;
  v[2][2] = 1e-10;
  const CellUncertainty r = propagate_cell_uncertainty(
      refined(CrystalSystem::tetragonal, {0.0625, 0.0625, 0.01, 0, 0, 0}, v));
  ASSERT_TRUE(r.finite);
  EXPECT_NEAR(*r.direct.a().su, 6.4e-4, 1e-15);
  EXPECT_EQ(*r.direct.b().su, *r.direct.a().su);
  EXPECT_NEAR(*r.direct.c().su, 5e-3, 1e-15);
  EXPECT_NEAR(r.direct.volume().value, 160.0, 1e-11);
  EXPECT_NEAR(*r.direct.volume().su, std::sqrt(0.0512 * 0.0512 + 0.08 * 0.08), 1e-14);
  // As b is a copy of a, their covariance is the variance of a, 6.4e-4² = 4.096e-7.
  EXPECT_NEAR((*r.direct.covariance)[0][1], 6.4e-4 * 6.4e-4, 1e-19);
}

// σλ scales all lengths alike: the term added to the covariance is u uᵀ with u the change of
// the cell per relative change of λ (central differences over g* ∝ 1/λ²) times σλ/λ.
TEST(CellUncertainty, WavelengthAddsACommonScale) {
  std::mt19937_64 rng(7);
  const SystemCase& s = systems[0];
  const Tensor g = tensor_of(s, free_parameters(s));
  RefinedTensor in = refined(s.system, g, tensor_covariance(s, random_factor(6, rng)));
  const CellUncertainty without = propagate_cell_uncertainty(in);
  in.wavelength_sigma = 2e-4;
  const CellUncertainty with = propagate_cell_uncertainty(in);
  // When the cards bring their own wavelengths, the common term is left out although
  // wavelength_sigma is still set. The covariance must then equal the one computed without it, to
  // the last bit.
  in.cards_carry_wavelengths = true;
  const CellUncertainty own = propagate_cell_uncertainty(in);
  EXPECT_EQ(with.wavelength_term, WavelengthTerm::added);
  EXPECT_EQ(own.wavelength_term, WavelengthTerm::left_out);

  const double relative = 2e-4 / 1.5406, h = 1e-6;
  Tensor longer = g, shorter = g;
  for (std::size_t k = 0; k < 6; ++k) {
    // A wavelength longer by the factor 1 + h divides every tensor element by its square. The
    // direct edges therefore grow by 1 + h and the reciprocal ones shrink by it, while the cosines
    // stay unchanged.
    longer[k] /= (1 + h) * (1 + h);
    shorter[k] /= (1 - h) * (1 - h);
  }
  const Cell14 hi = cell_by_reciprocal_relations(longer),
               lo = cell_by_reciprocal_relations(shorter);
  for (const bool reciprocal : {false, true}) {
    const std::size_t o = reciprocal ? 7 : 0;
    const Matrix7& base = *half(without, reciprocal).covariance;
    const Matrix7& widened = *half(with, reciprocal).covariance;
    EXPECT_EQ(*half(own, reciprocal).covariance, base);
    for (std::size_t p = 0; p < cell_parameter_count; ++p) {
      // The difference quotient is the derivative with respect to ln λ: a for an edge a, 3V for
      // the volume, zero for an angle, and negative for reciprocal lengths. Multiplying by σλ/λ
      // gives the shift for one s.u. of the wavelength.
      const double up = relative * (hi[o + p] - lo[o + p]) / (2 * h);
      for (std::size_t q = 0; q < cell_parameter_count; ++q) {
        const double uq = relative * (hi[o + q] - lo[o + q]) / (2 * h);
        EXPECT_NEAR(widened[p][q] - base[p][q], up * uq,
                    1e-6 * std::sqrt(widened[p][p] * widened[q][q]))
            << (reciprocal ? "reciprocal " : "direct ") << p << ',' << q;
      }
    }
    // The angles stay as they were; a, b, c, V by their relative share.
    for (std::size_t p = 3; p < 6; ++p) EXPECT_EQ(widened[p][p], base[p][p]);
    const double v = half(with, reciprocal).volume().value;
    // The volume goes with λ³ and its reciprocal with λ⁻³, so the shift is 3v times the relative
    // s.u. in either case; squaring removes the sign and gives the factor 9.
    EXPECT_NEAR(widened[6][6] - base[6][6], 9 * v * v * relative * relative, 1e-9 * widened[6][6]);
  }
}

TEST(CellUncertainty, NoDegreesOfFreedomNoSu) {
  RefinedTensor in = refined(CrystalSystem::hexagonal, {0.031, 0.031, 0.012, 0.0155, 0, 0},
                             cubic_covariance(nan));  // an unused covariance may be anything
  in.wavelength_sigma = 1e-4;
  // A run with ten degrees of freedom and a zero covariance supplies the expected values and
  // constraints. They must be identical below, because leaving out the s.u.s may not change how
  // the cell itself is computed.
  const CellUncertainty with_su =
      propagate_cell_uncertainty(refined(in.system, in.reciprocal_tensor, {}));
  // Zero and negative counts are treated alike. The result still counts as finite although the
  // covariance holds NaN, since that matrix is not used.
  for (const int dof : {0, -3}) {
    in.degrees_of_freedom = dof;
    const CellUncertainty r = propagate_cell_uncertainty(in);
    EXPECT_TRUE(r.finite);
    EXPECT_EQ(r.wavelength_term, WavelengthTerm::not_applicable);
    for (const bool reciprocal : {false, true}) {
      EXPECT_FALSE(half(r, reciprocal).covariance.has_value());
      for (std::size_t p = 0; p < cell_parameter_count; ++p) {
        const CellValue& c = half(r, reciprocal).parameter[p];
        EXPECT_FALSE(c.su.has_value()) << p;
        EXPECT_EQ(c.value, half(with_su, reciprocal).parameter[p].value) << p;
        EXPECT_EQ(c.constraint, half(with_su, reciprocal).parameter[p].constraint) << p;
      }
    }
  }
}

TEST(CellUncertainty, InputsThatAreNotFinite) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  const Tensor cubic{0.04, 0.04, 0.04, 0, 0, 0};
  struct Case {
    const char* what;
    Tensor tensor;
    double covariance;
    double wavelength;
    bool own_wavelengths;
    bool finite;
  };
  // Only the wavelength left out gives a finite result, because a NaN that is never used does no
  // harm. The tensor that is not positive definite has 0.04² - 0.05² = -0.0009 as its leading
  // minor, and the overflowing determinant would be 1e450, beyond the range of a double.
  const Case cases[] = {
      {"a NaN tensor element", {nan, 0.04, 0.04, 0, 0, 0}, 1e-10, 1.5406, false, false},
      {"an infinite tensor element", {0.04, 0.04, 0.04, inf, 0, 0}, 1e-10, 1.5406, false, false},
      {"a NaN covariance", cubic, nan, 1.5406, false, false},
      {"an infinite covariance", cubic, inf, 1.5406, false, false},
      {"a NaN wavelength", cubic, 1e-10, nan, false, false},
      {"a zero wavelength", cubic, 1e-10, 0.0, false, false},
      {"a NaN wavelength left out", cubic, 1e-10, nan, true, true},
      {"a tensor not positive definite",
       {0.04, 0.04, 0.04, 0.05, 0, 0},
       1e-10,
       1.5406,
       false,
       false},
      {"a negative tensor", {-0.04, -0.04, -0.04, 0, 0, 0}, 1e-10, 1.5406, false, false},
      {"an overflowing determinant", {1e150, 1e150, 1e150, 0, 0, 0}, 0, 1.5406, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RefinedTensor in = refined(CrystalSystem::cubic, c.tensor, cubic_covariance(c.covariance));
    in.wavelength = c.wavelength;
    // A nonzero σλ makes the wavelength matter: the term needs σλ/λ, which is NaN for a NaN
    // wavelength and infinite for a zero one.
    in.wavelength_sigma = 1e-4;
    in.cards_carry_wavelengths = c.own_wavelengths;
    const CellUncertainty r = propagate_cell_uncertainty(in);
    EXPECT_EQ(r.finite, c.finite);
    if (c.finite) continue;
    for (const bool reciprocal : {false, true}) {
      const CellWithUncertainty& cell = half(r, reciprocal);
      for (const CellValue& v : cell.parameter) {
        // On failure every value turns NaN, including angles that symmetry fixes, so no part of a
        // failed cell can pass for a result. The s.u.s remain present as NaN, except for fixed
        // parameters, which have none in any case.
        EXPECT_TRUE(std::isnan(v.value));
        EXPECT_EQ(v.su.has_value(), v.constraint != Constraint::fixed);
        if (v.su) {
          EXPECT_TRUE(std::isnan(*v.su));
        }
      }
      // The constraints follow from the crystal system alone and survive the failure: b is still
      // tied in a cubic cell.
      EXPECT_EQ(cell.b().constraint, Constraint::tied);
      ASSERT_TRUE(cell.covariance.has_value());
      EXPECT_TRUE(std::isnan((*cell.covariance)[0][0]));
    }
  }
}

}  // namespace
}  // namespace latfit::analysis
