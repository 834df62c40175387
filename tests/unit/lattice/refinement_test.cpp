// The least-squares refinement: every system back to its cell, the constraints' expansion,
// the Q correction, the cycles of the 2-theta zero and the two ways it stops.
#include "lattice/refinement.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>  // for sin, sqrt, fabs, isinf
#include <cstdint>
#include <string>

#include "../support/synthetic.hpp"

namespace latfit::lattice {
namespace {

using fixtures::kSystems;
using fixtures::settings;
using fixtures::Synthetic;
using fixtures::Tensor;

Refinement refined(const Problem& problem, numeric::Notes* notes_out = nullptr) {
  numeric::Notes notes;
  Refinement r = refine(problem, *crystal_system(problem.settings.ISYM), notes);
  if (notes_out != nullptr) *notes_out = notes;
  return r;
}

// Observed Q at a zero, as the refinement forms it in single precision.
float q_obs_at(const Reflection& r, float zero) {
  const float t = r.two_theta_obs - zero;
  const float half = static_cast<float>(std::sin(static_cast<double>(t * 0.008726647f)));
  return r.q_factor * (half * half);
}

TEST(Refinement, EachCrystalSystemRefinesBackToItsCell) {
  for (const fixtures::SystemCase& sc : kSystems) {
    SCOPED_TRACE("ISYM " + std::to_string(sc.ISYM));
    const Problem problem = Synthetic{.g = sc.g, .zero = 0.02}.make(settings(sc.ISYM, 0, 0.02f));
    numeric::Notes notes;
    const Refinement r = refined(problem, &notes);
    const auto& g = r.reciprocal_tensor;
    const numeric::Matrix7& inv = r.inverse;

    EXPECT_EQ(r.stop, Stop::none);
    EXPECT_EQ(r.free_parameters, sc.free_elements);
    for (std::size_t p = 0; p < 6; ++p)
      EXPECT_NEAR(g[p], sc.g[p], 1e-5 * std::fabs(sc.g[p])) << "element " << p;
    for (const Constraint& c : crystal_system(sc.ISYM)->constraints()) {
      const auto d = static_cast<std::size_t>(c.dependent);
      if (c.governing == kFixedAtZero) {
        EXPECT_EQ(g[d], 0.0f);
        for (std::size_t m = 0; m < 7; ++m) {
          EXPECT_EQ(inv(d, m), 0.0f);
          EXPECT_EQ(inv(m, d), 0.0f);
        }
        EXPECT_EQ(r.correlations[d], 0.0f);
      } else {
        const auto gov = static_cast<std::size_t>(c.governing);
        const float f = c.factor;
        EXPECT_EQ(g[d], g[gov] * f);
        EXPECT_EQ(inv(d, d), f * inv(gov, gov) * f);
        for (std::size_t m = 0; m < 7; ++m)
          if (m != d) {
            EXPECT_EQ(inv(d, m), f * inv(gov, m));
            EXPECT_EQ(inv(m, d), f * inv(m, gov));
          }
      }
    }
    // The correction is not refined: x7 = 0 with a unit, uncorrelated variance.
    EXPECT_EQ(r.correction, 0.0f);
    EXPECT_EQ(inv(6, 6), 1.0f);
    for (std::size_t m = 0; m < 6; ++m) {
      EXPECT_EQ(inv(6, m), 0.0f);
      EXPECT_EQ(inv(m, 6), 0.0f);
    }
    EXPECT_EQ(r.correlations, (std::array<float, 6>{}));
    // The card's zero is subtracted but not changed, and there are no cycles and no notes.
    EXPECT_EQ(r.zero_shift, 0.02f);
    EXPECT_TRUE(r.cycles.empty());
    EXPECT_TRUE(notes.empty());
  }
}

TEST(Refinement, HexagonalAndCubicTiesAreExact) {
  const Refinement hex = refined(Synthetic{.g = kSystems[6].g}.make(settings(7, 0)));
  EXPECT_EQ(hex.reciprocal_tensor[1], hex.reciprocal_tensor[0]);
  EXPECT_EQ(hex.reciprocal_tensor[3], 0.5f * hex.reciprocal_tensor[0]);

  const Refinement cubic = refined(Synthetic{.g = kSystems[8].g}.make(settings(9, 0)));
  // The two elements tied to g11 also share its variance and their covariance.
  for (const std::size_t d : {1, 2})
    EXPECT_EQ(cubic.reciprocal_tensor[d], cubic.reciprocal_tensor[0]);
  EXPECT_EQ(cubic.inverse(1, 2), cubic.inverse(0, 0));
  EXPECT_EQ(cubic.inverse(2, 1), cubic.inverse(0, 0));
}

TEST(Refinement, ObservationsAndWeightsInSinglePrecision) {
  Problem problem;
  problem.settings = settings(9, 0, 0.05f);
  problem.reflection_count = 2;
  problem.reflection_storage[0] = {{1, 1, 1}, 30.0f, 0.02f, 1.685f};
  problem.reflection_storage[1] = {{2, 0, 0}, 40.0f, 0.1f, 1.685f};
  const Refinement r = refined(problem);
  for (std::size_t i = 0; i < 2; ++i) {
    const Reflection& refl = problem.reflections()[i];
    const float t = refl.two_theta_obs - 0.05f;
    const float s = static_cast<float>(std::sin(static_cast<double>(t * 0.017453294f)));
    const float e = s * refl.q_factor * 0.008726647f * refl.sigma_two_theta;
    EXPECT_EQ(r.q_obs[i], q_obs_at(refl, 0.05f));
    EXPECT_EQ(r.weight[i], 1.0f / (e * e));
  }
}

TEST(Refinement, NegativeCorrectionRefinesTheQTerm) {
  for (const std::int32_t ICORR : {-1, -7}) {
    SCOPED_TRACE(ICORR);
    const Tensor g = kSystems[5].g;
    const Refinement r =
        refined(Synthetic{.g = g, .zero = -0.03, .qcorr = 1.0e-3}.make(settings(6, ICORR, -0.03f)));
    const numeric::Matrix7& inv = r.inverse;
    EXPECT_EQ(r.free_parameters, 3);
    // The Q term correlates with the tensor at -0.99, which costs the single-precision
    // normal equations most of their digits: x7 comes out a few per cent off.
    EXPECT_NEAR(r.reciprocal_tensor[0], g[0], 5e-4 * g[0]);
    EXPECT_NEAR(r.reciprocal_tensor[2], g[2], 5e-4 * g[2]);
    EXPECT_NEAR(r.correction, 1.0e-3, 0.1 * 1.0e-3);
    const float v = inv(6, 6);
    EXPECT_EQ(r.correlations[0], inv(6, 0) / std::sqrt(v * inv(0, 0)));
    EXPECT_LT(r.correlations[0], -0.9f);
    EXPECT_EQ(r.correlations[1], inv(6, 1) / std::sqrt(v * inv(1, 1)));
    EXPECT_EQ(r.correlations[3], 0.0f);  // g12 is fixed at zero
    EXPECT_EQ(r.zero_shift, -0.03f);
    EXPECT_TRUE(r.cycles.empty());
  }
}

TEST(Refinement, ExactlyEnoughObservationsAreAccepted) {
  const Problem all = Synthetic{.g = kSystems[5].g, .max_index = 1}.make(settings(6, 0));
  // Keep (1 0 0) and (0 0 1): two reflections for g11 and g33.
  Problem two;
  two.settings = all.settings;
  for (const Reflection& r : all.reflections()) {
    if (r.hkl[1] != 0 || r.hkl[0] + r.hkl[2] != 1) continue;
    two.reflection_storage[static_cast<std::size_t>(two.reflection_count++)] = r;
  }
  ASSERT_EQ(two.reflection_count, 2);
  const Refinement r = refined(two);
  EXPECT_EQ(r.stop, Stop::none);
  EXPECT_EQ(r.free_parameters, 2);
  EXPECT_NEAR(r.reciprocal_tensor[0], kSystems[5].g[0], 1e-5 * kSystems[5].g[0]);
  EXPECT_NEAR(r.reciprocal_tensor[2], kSystems[5].g[2], 1e-5 * kSystems[5].g[2]);
}

TEST(Refinement, ZeroAngleGivesInfiniteWeightAndGoesOn) {
  Problem problem = Synthetic{.g = kSystems[8].g, .zero = 25.0}.make(settings(9, 0, 25.0f));
  problem.reflection_storage[0].two_theta_obs = 25.0f;
  const Refinement r = refined(problem);
  EXPECT_EQ(r.q_obs[0], 0.0f);
  EXPECT_TRUE(std::isinf(r.weight[0]));
}

TEST(ZeroCycles, ZeroAlreadyRightEndsAfterTheFirstCycle) {
  const Refinement r =
      refined(Synthetic{.g = kSystems[5].g, .zero = 0.05}.make(settings(6, 3, 0.05f)));
  ASSERT_EQ(r.cycles.size(), 1u);
  const ZeroCycle& cycle = r.cycles[0];
  EXPECT_LE(std::fabs(cycle.zero_step), 0.002f);
  EXPECT_EQ(cycle.zero_shift, 0.05f + cycle.zero_step);
  EXPECT_EQ(r.zero_shift, cycle.zero_shift);
  EXPECT_EQ(cycle.correlations, r.correlations);
  // x7 is the step in radians of theta.
  EXPECT_EQ(cycle.zero_step, r.correction / 0.008726647f);
  EXPECT_NE(cycle.correlations[0], 0.0f);
  EXPECT_EQ(cycle.correlations[3], 0.0f);  // g12 is fixed at zero
  EXPECT_EQ(r.free_parameters, 3);
}

TEST(ZeroCycles, ZeroFarOffUsesUpItsCycles) {
  // A shift of one degree is not met in one linear step; two cycles leave it still above
  // the limit, and the refinement ends there.
  const Synthetic far_off{.g = kSystems[5].g, .zero = 1.0};
  const Problem two = far_off.make(settings(6, 2));
  const Refinement r = refined(two);
  ASSERT_EQ(r.cycles.size(), 2u);
  EXPECT_EQ(r.stop, Stop::none);
  EXPECT_GT(std::fabs(r.cycles[1].zero_step), 0.002f);
  EXPECT_EQ(r.cycles[0].zero_shift, r.cycles[0].zero_step);
  EXPECT_EQ(r.cycles[1].zero_shift, r.cycles[0].zero_shift + r.cycles[1].zero_step);
  EXPECT_EQ(r.zero_shift, r.cycles[1].zero_shift);
  EXPECT_NEAR(r.zero_shift, 1.0f, 0.01f);
  // The observations handed on are those of the final zero.
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(r.q_obs[i], q_obs_at(two.reflections()[i], r.zero_shift)) << i;

  // Given more cycles it converges, and stops at the first shift within 0.002 degrees.
  const Refinement more = refined(far_off.make(settings(6, 9)));
  EXPECT_GT(more.cycles.size(), 2u);
  EXPECT_LT(more.cycles.size(), 9u);
  for (std::size_t c = 0; c + 1 < more.cycles.size(); ++c)
    EXPECT_GT(std::fabs(more.cycles[c].zero_step), 0.002f) << c;
  EXPECT_LE(std::fabs(more.cycles.back().zero_step), 0.002f);
  EXPECT_NEAR(more.zero_shift, 1.0f, 0.002f);
  EXPECT_NEAR(more.reciprocal_tensor[0], kSystems[5].g[0], 1e-4 * kSystems[5].g[0]);
}

TEST(Refinement, TooFewObservationsStopsBeforeAnyCycle) {
  const struct {
    std::int32_t ISYM, ICORR, reflections, free_parameters;
  } cases[] = {
      {9, 0, 0, 1},
      {6, 0, 1, 2},
      {1, 2, 6, 7},
      {9, -1, 1, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ISYM << ' ' << c.ICORR << ' ' << c.reflections);
    const Problem problem =
        Synthetic{.g = kSystems[0].g, .limit = c.reflections}.make(settings(c.ISYM, c.ICORR));
    ASSERT_EQ(problem.reflection_count, c.reflections);
    const Refinement r = refined(problem);
    EXPECT_EQ(r.stop, Stop::too_few_observations);
    EXPECT_EQ(r.free_parameters, c.free_parameters);
    EXPECT_TRUE(r.cycles.empty());
  }
}

TEST(Refinement, TriclinicWithoutLIsSingular) {
  for (const std::int32_t ICORR : {0, 3}) {
    const Refinement r =
        refined(Synthetic{.g = kSystems[0].g, .flat_l = true}.make(settings(1, ICORR)));
    EXPECT_EQ(r.stop, Stop::singular_normal_matrix) << ICORR;
    EXPECT_TRUE(r.cycles.empty()) << ICORR;
  }
}

}  // namespace
}  // namespace latfit::lattice
