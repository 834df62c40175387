#include "lattice/refinement.hpp"

#include <array>
#include <cmath>  // for fabs, isfinite
#include <span>

#include "numeric/angles.hpp"
#include "numeric/gauss_jordan.hpp"
#include "numeric/sine.hpp"

namespace latfit::lattice {

namespace {

constexpr float kVarianceFloor = 1.0E-4f;  // fallback variance: an e.s.d. of 1 % of Q
constexpr float kZeroLimit = 0.002f;       // degrees; a smaller step ends the cycles
constexpr std::size_t kCorrection = 6;     // the seventh parameter

// The normal matrix in columns 0-6, the identity and then the inverse in columns 7-13.
using NormalWork = numeric::Matrix<7, 14>;

struct NormalEquations {
  NormalWork work;
  std::array<float, 7> rhs{};
};

// Observed Q and weights of all reflections at `zero`; when `normal` is given, also the
// normal equations. Every product and running sum is single precision in the order
// written, both triangles of the normal matrix summed.
void observe(const Problem& problem, float zero, Refinement& result, NormalEquations* normal) {
  const std::int32_t ICORR = problem.settings.ICORR;
  const auto reflections = problem.reflections();
  const std::size_t n = reflections.size();
  // The sines of theta and 2-theta of every reflection first, several at a time: the
  // arguments and the rounding are those of one sine at a time.
  std::array<float, 2 * kReflectionCapacity> angles, sines;
  for (std::size_t i = 0; i < n; ++i) {
    const float t = reflections[i].two_theta_obs - zero;
    angles[i] = t * numeric::kPiOver360;
    angles[n + i] = t * numeric::kPiOver180;
  }
  numeric::sin_rounded(std::span<const float>(angles.data(), 2 * n),
                       std::span(sines.data(), 2 * n));
  for (std::size_t i = 0; i < n; ++i) {
    const Reflection& r = reflections[i];
    const float qfac = r.q_factor;
    const float half = sines[i];
    const float q = qfac * (half * half);
    const float s = sines[n + i];
    const float e = s * qfac * numeric::kPiOver360 * r.sigma_two_theta;
    float v = e * e;
    if (v <= 0.0f) v = q * kVarianceFloor * q;
    // A corrected angle of exactly 0 leaves v = 0: the weight is infinite and the run goes on.
    const float w = 1.0f / v;
    result.q_obs[i] = q;
    result.weight[i] = w;
    if (normal == nullptr) continue;

    const float h = r.hkl[0], k = r.hkl[1], l = r.hkl[2];
    float c = 0.0f;
    if (ICORR < 0) c = qfac * (s * s);
    if (ICORR > 0) c = qfac * s;
    // The design row; 2hk is (2h)k.
    const std::array<float, 7> row = {h * h,        k * k,        l * l, 2.0f * h * k,
                                      2.0f * h * l, 2.0f * k * l, c};
    for (std::size_t p = 0; p < 7; ++p) {
      const float wa = w * row[p];
      for (std::size_t m = 0; m < 7; ++m) normal->work(p, m) += wa * row[m];
      normal->rhs[p] += wa * q;
    }
  }
}

// Replaces each dependent element by its governing one (x_d = f x_g) or removes it (x_d = 0),
// leaving its rows and columns zero so that the inversion passes it over. Returns the
// number of parameters left.
std::int32_t fold_constraints(const CrystalSystem& system, NormalEquations& normal) {
  NormalWork& n = normal.work;
  std::int32_t free = 7;
  for (const Constraint& c : system.constraints()) {
    const auto d = static_cast<std::size_t>(c.dependent);
    const float f = c.factor;
    if (c.governing != kFixedAtZero) {
      const auto g = static_cast<std::size_t>(c.governing);
      // The row reads the folded column, so (g, g) gains 2f N(d, g) + f**2 N(d, d).
      for (std::size_t m = 0; m < 7; ++m) n(m, g) += n(m, d) * f;
      for (std::size_t m = 0; m < 7; ++m) n(g, m) += f * n(d, m);
      normal.rhs[g] += f * normal.rhs[d];
    }
    for (std::size_t m = 0; m < 7; ++m) {
      n(m, d) = 0.0f;
      n(d, m) = 0.0f;
    }
    normal.rhs[d] = 0.0f;
    n(d, 7 + d) = 0.0f;
    free -= 1;
  }
  return free;
}

// Fills each tied element and its row and column of the inverse from its governing element.
// Taken in list order this also covers the covariance of two elements tied to the same one.
void expand_constraints(const CrystalSystem& system, std::array<float, 7>& x, NormalWork& w) {
  const auto inv = [&w](std::size_t p, std::size_t q) -> float& { return w(p, 7 + q); };
  for (const Constraint& c : system.constraints()) {
    if (c.governing == kFixedAtZero) continue;
    const auto d = static_cast<std::size_t>(c.dependent);
    const auto g = static_cast<std::size_t>(c.governing);
    const float f = c.factor;
    x[d] = x[g] * f;
    for (std::size_t m = 0; m < 7; ++m) {
      inv(d, m) = f * inv(g, m);
      inv(m, d) = f * inv(m, g);
    }
    inv(d, d) = f * inv(g, g) * f;
  }
}

std::array<float, 6> correlations(const NormalWork& w, numeric::Notes& notes) {
  const auto inv = [&w](std::size_t p, std::size_t q) { return w(p, 7 + q); };
  const float v = inv(kCorrection, kCorrection);
  std::array<float, 6> rc{};
  for (std::size_t i = 0; i < 6; ++i) {
    if (v * inv(i, i) > 0.0f)
      rc[i] = inv(kCorrection, i) /
              numeric::checked_sqrt(v * inv(i, i), notes, "correlation with the correction");
  }
  return rc;
}

}  // namespace

void refine_into(const Problem& problem, const CrystalSystem& system, numeric::Notes& notes,
                 Refinement& result) {
  const std::int32_t ICORR = problem.settings.ICORR;
  result.zero_shift = problem.settings.zero_shift;
  std::array<bool, 7> passed_over{};
  for (const Constraint& c : system.constraints())
    passed_over[static_cast<std::size_t>(c.dependent)] = true;

  NormalEquations normal;
  std::int32_t cycles_left = ICORR > 0 ? ICORR : 1;
  for (;;) {
    // While cycles remain, each pass builds and solves the normal equations; the pass after
    // the last cycle only recomputes the observations at the final zero.
    const bool solving = cycles_left > 0;
    if (solving) normal = {};
    observe(problem, result.zero_shift, result, solving ? &normal : nullptr);
    if (!solving) return;

    for (std::size_t p = 0; p < 7; ++p) normal.work(p, 7 + p) = 1.0f;
    result.free_parameters = fold_constraints(system, normal);
    if (ICORR == 0) {
      // x7 is not refined: its lone unit pivot solves it to exactly 0.
      normal.work(kCorrection, kCorrection) = 1.0f;
      result.free_parameters -= 1;
    }
    if (problem.reflection_count < result.free_parameters) {
      result.stop = Stop::too_few_observations;
      return;
    }
    if (!numeric::invert_beside_identity(normal.work, passed_over)) {
      result.stop = Stop::singular_normal_matrix;
      return;
    }

    std::array<float, 7> x{};
    for (std::size_t p = 0; p < 7; ++p) {
      float sum = 0.0f;
      for (std::size_t q = 0; q < 7; ++q) sum += normal.rhs[q] * normal.work(p, 7 + q);
      x[p] = sum;
    }
    expand_constraints(system, x, normal.work);
    for (std::size_t p = 0; p < 6; ++p) result.reciprocal_tensor[p] = x[p];
    result.correction = x[kCorrection];
    for (std::size_t p = 0; p < 7; ++p)
      for (std::size_t q = 0; q < 7; ++q) result.inverse(p, q) = normal.work(p, 7 + q);
    result.correlations = correlations(normal.work, notes);
    if (ICORR <= 0) return;

    // x7 is (pi/360) times the step of the zero.
    ZeroCycle cycle;
    cycle.zero_step = x[kCorrection] / numeric::kPiOver360;
    result.zero_shift = result.zero_shift + cycle.zero_step;
    cycle.zero_shift = result.zero_shift;
    cycle.correlations = result.correlations;
    cycle.notes_end = notes.size();
    result.cycles.push_back(cycle);
    cycles_left -= 1;
    // A step that is not a number ends the cycles as a converged one does; the run then
    // finishes, and its cell is judged invalid.
    if (!std::isfinite(cycle.zero_step) || std::fabs(cycle.zero_step) <= kZeroLimit)
      cycles_left = 0;
  }
}

Refinement refine(const Problem& problem, const CrystalSystem& system, numeric::Notes& notes) {
  Refinement result;
  refine_into(problem, system, notes, result);
  return result;
}

}  // namespace latfit::lattice
