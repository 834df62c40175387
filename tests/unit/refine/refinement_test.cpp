/*
 * Refines lattice tensors from reflections and compares the outcome with values known beforehand.
 * Most tests let Synthetic make the angles from a chosen tensor, run them through Problem, and
 * read back the parameters, the inverse matrix and the correlations; one works out q and the
 * weights by hand. Comparisons with the chosen tensor have a tolerance, while ties between
 * elements and the single-precision formulas are compared exactly.
 */
#include "refine/refinement.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>  // for sin, sqrt, fabs, isinf
#include <cstdint>
#include <string>

#include "synthetic.hpp"

namespace latfit {
namespace {

using namespace refine_test;

TEST(Refinement, EachCrystalSystemRefinesBackToItsCell) {
  for (const SystemCase& sc : kSystems) {
    SCOPED_TRACE("ISYM " + std::to_string(sc.isym));
    // The zero given here is the one built into the angles below, so the two cancel and the tensor
    // should come back unshifted.
    Problem run(sc.isym, 0, 0.02f);
    const Reflections refl = Synthetic{.g = sc.g, .zero = 0.02}.make();
    run.refine(refl);
    const Tencom& t = run.tencom;
    const Constraints cons = select_constraints(sc.isym);

    EXPECT_EQ(run.result.NFREE, sc.nfree);
    for (int p = 1; p <= 6; ++p) {
      const double want = sc.g[static_cast<std::size_t>(p - 1)];
      // The tolerance is relative, so an element that should be zero has to be exactly zero.
      EXPECT_NEAR(t.par(p), want, 1e-5 * std::fabs(want)) << "element " << p;
    }
    // Each slot ties element d to element g by the factor f. A d of 0 is an unused slot, and a g
    // of 0 means that d is held at zero, together with its row and column of the inverse.
    for (std::size_t e = 0; e < 5; ++e) {
      const int d = cons.IDEP[e], g = cons.IGOV[e];
      const float f = cons.CFAC[e];
      if (d == 0) continue;
      if (g == 0) {
        EXPECT_EQ(t.par(d), 0.0f);
        for (int m = 1; m <= 7; ++m) {
          EXPECT_EQ(t.inv(d, m), 0.0f);
          EXPECT_EQ(t.inv(m, d), 0.0f);
        }
        EXPECT_EQ(run.result.RCORR[static_cast<std::size_t>(d - 1)], 0.0f);
      } else {
        EXPECT_EQ(t.par(d), t.par(g) * f);
        // With x(d) = f * x(g) a covariance takes the factor once and the variance twice: f = 0.5
        // halves the covariances and quarters the variance. That is why the loop below leaves out
        // m = d.
        EXPECT_EQ(t.inv(d, d), f * t.inv(g, g) * f);
        for (int m = 1; m <= 7; ++m)
          if (m != d) {
            EXPECT_EQ(t.inv(d, m), f * t.inv(g, m));
            EXPECT_EQ(t.inv(m, d), f * t.inv(m, g));
          }
      }
    }
    // The correction is not refined: x7 = 0 with a unit, uncorrelated variance.
    EXPECT_EQ(t.par(7), 0.0f);
    EXPECT_EQ(t.inv(7, 7), 1.0f);
    for (int m = 1; m <= 6; ++m) {
      EXPECT_EQ(t.inv(7, m), 0.0f);
      EXPECT_EQ(t.inv(m, 7), 0.0f);
    }
    EXPECT_EQ(run.result.RCORR, (std::array<float, 6>{}));
    // The card's zero is subtracted but not changed, and nothing is reported.
    EXPECT_EQ(run.control.ZERO2T, 0.02f);
    EXPECT_EQ(run.full.text, "");
    EXPECT_EQ(run.brief.text, "");
    EXPECT_EQ(run.screen.text, "");
  }
}

TEST(Refinement, HexagonalAndCubicTiesAreExact) {
  {
    Problem run(7, 0);
    run.refine(Synthetic{.g = kSystems[6].g}.make());
    EXPECT_EQ(run.tencom.par(2), run.tencom.par(1));
    EXPECT_EQ(run.tencom.par(4), 0.5f * run.tencom.par(1));
  }
  {
    Problem run(9, 0);
    run.refine(Synthetic{.g = kSystems[8].g}.make());
    // The two elements tied to g11 also share its variance and their covariance.
    for (int d : {2, 3}) EXPECT_EQ(run.tencom.par(d), run.tencom.par(1));
    EXPECT_EQ(run.tencom.inv(2, 3), run.tencom.inv(1, 1));
    EXPECT_EQ(run.tencom.inv(3, 2), run.tencom.inv(1, 1));
  }
}

TEST(Refinement, ObservationsAndWeightsInSinglePrecision) {
  Problem run(9, 0, 0.05f);
  Reflections refl;
  refl.NREF = 2;
  refl.HKL[0] = {1, 1, 1};
  refl.HKL[1] = {2, 0, 0};
  refl.TTOBS = {30.0f, 40.0f};
  refl.SIGTT = {0.02f, 0.1f};
  refl.QFAC = {1.685f, 1.685f};
  run.refine(refl);
  for (int i = 1; i <= 2; ++i) {
    // The steps repeat the expected arithmetic one by one, since the results are compared to the
    // bit: the angle is corrected and scaled in float, the sine taken in double and then rounded
    // to float. Regrouping a product here could change the last digit.
    const float t = refl.ttobs(i) - 0.05f;
    const float half = static_cast<float>(std::sin(static_cast<double>(t * 0.008726647f)));
    const float q = refl.qfac(i) * (half * half);
    const float s = static_cast<float>(std::sin(static_cast<double>(t * 0.017453294f)));
    // The slope of qfac * sin²(c * t) is qfac * c * sin(2 * c * t), and the second angle factor is
    // twice the first. So e is the error of the angle carried over to q, and the weight is 1 / e².
    const float e = s * refl.qfac(i) * 0.008726647f * refl.sigtt(i);
    EXPECT_EQ(run.result.qobs(i), q);
    EXPECT_EQ(run.result.wgt(i), 1.0f / (e * e));
  }
}

TEST(Refinement, NegativeCorrectionRefinesTheQTerm) {
  // Both values must give the same results, so the size of a negative correction code makes no
  // difference here.
  for (std::int32_t icorr : {-1, -7}) {
    SCOPED_TRACE(icorr);
    Problem run(6, icorr, -0.03f);
    const Tensor g = kSystems[5].g;
    run.refine(Synthetic{.g = g, .zero = -0.03, .qcorr = 1.0e-3}.make());
    const Tencom& t = run.tencom;
    EXPECT_EQ(run.result.NFREE, 3);
    // The Q term correlates with the tensor at -0.99, which costs the single-precision
    // normal equations most of their digits: x7 comes out a few per cent off.
    EXPECT_NEAR(t.par(1), g[0], 5e-4 * g[0]);
    EXPECT_NEAR(t.par(3), g[2], 5e-4 * g[2]);
    EXPECT_NEAR(t.par(7), 1.0e-3, 0.1 * 1.0e-3);
    const float v = t.inv(7, 7);
    // A correlation is the covariance divided by the root of both variances. Element 2 is tied to
    // another and still gets its own value, but for the fixed element 4 the formula would be 0 /
    // 0, so 0 is expected instead.
    EXPECT_EQ(run.result.RCORR[0], t.inv(7, 1) / std::sqrt(v * t.inv(1, 1)));
    EXPECT_LT(run.result.RCORR[0], -0.9f);
    EXPECT_EQ(run.result.RCORR[1], t.inv(7, 2) / std::sqrt(v * t.inv(2, 2)));
    EXPECT_EQ(run.result.RCORR[3], 0.0f);  // g12 is fixed at zero
    EXPECT_EQ(run.control.ZERO2T, -0.03f);
    EXPECT_EQ(run.control.NCYC, 1);
    EXPECT_EQ(run.full.text, "");
    EXPECT_EQ(run.brief.text, "");
  }
}

TEST(Refinement, ExactlyEnoughObservationsAreAccepted) {
  Problem run(6, 0);
  Reflections refl = Synthetic{.g = kSystems[5].g, .max_index = 1}.make();
  // Keep (1 0 0) and (0 0 1): two reflections for g11 and g33.
  Reflections two;
  for (int i = 1; i <= refl.NREF; ++i) {
    const auto& hkl = refl.HKL[static_cast<std::size_t>(i - 1)];
    if (hkl[1] != 0 || hkl[0] + hkl[2] != 1) continue;
    // The count before the increase is the free slot, counted from 0, and NREF then includes the
    // new reflection.
    const auto j = static_cast<std::size_t>(two.NREF++);
    two.HKL[j] = hkl;
    two.TTOBS[j] = refl.ttobs(i);
    two.SIGTT[j] = refl.sigtt(i);
    two.QFAC[j] = refl.qfac(i);
  }
  ASSERT_EQ(two.NREF, 2);
  run.refine(two);
  // As many free parameters as reflections: the fit has nothing to spare and must still be carried
  // out.
  EXPECT_EQ(run.result.NFREE, 2);
  EXPECT_NEAR(run.tencom.par(1), kSystems[5].g[0], 1e-5 * kSystems[5].g[0]);
  EXPECT_NEAR(run.tencom.par(3), kSystems[5].g[2], 1e-5 * kSystems[5].g[2]);
}

TEST(Refinement, ZeroAngleGivesInfiniteWeightAndGoesOn) {
  Problem run(9, 0, 25.0f);
  Reflections refl = Synthetic{.g = kSystems[8].g, .zero = 25.0}.make();
  // The first angle now equals the zero, so t = 0 and both sines are 0. That gives q = 0 and e =
  // 0, and the weight 1 / 0 is infinite in floating point. Only this and the absence of an
  // exception are checked, not the refined tensor.
  refl.TTOBS[0] = 25.0f;
  EXPECT_NO_THROW(run.refine(refl));
  EXPECT_EQ(run.result.qobs(1), 0.0f);
  EXPECT_TRUE(std::isinf(run.result.wgt(1)));
}

}  // namespace
}  // namespace latfit
