#include "refine/refinement.hpp"

#include <cmath>  // for fabs

#include "driver/arithmetic.hpp"
#include "format/compiled_format.hpp"
#include "format/write.hpp"
#include "records/channel.hpp"
#include "refine/invert.hpp"

namespace latfit {

using namespace format::literals;

namespace {

constexpr float kVarianceFloor = 1.0E-4f;  // fallback variance: an e.s.d. of 1 % of Q
constexpr float kZeroLimit = 0.002f;       // degrees; a smaller shift ends the cycles

// Observed Q and weights of all reflections at the current zero; when `rhs` is given, also
// the normal equations, whose design row is held in PAR. Every product and running sum is
// single precision in the order written, both triangles of the normal matrix summed.
void observe(const Control& control, const Reflections& refl, Tencom& tencom, Refinement& result,
             std::array<float, 7>* rhs) {
  for (int i = 1; i <= refl.NREF; ++i) {
    const float qfac = refl.qfac(i);
    const float t = refl.ttobs(i) - control.ZERO2T;
    const float half = sin_rounded(t * kPiOver360);
    const float q = qfac * (half * half);
    const float s = sin_rounded(t * kPiOver180);
    const float e = s * qfac * kPiOver360 * refl.sigtt(i);
    float v = e * e;
    if (v <= 0.0f) v = q * kVarianceFloor * q;
    // A corrected angle of exactly 0 leaves v = 0: the weight is infinite and the run goes on.
    const float w = 1.0f / v;
    result.QOBS[static_cast<std::size_t>(i - 1)] = q;
    result.WGT[static_cast<std::size_t>(i - 1)] = w;
    if (rhs == nullptr) continue;

    const float h = refl.hkl(1, i), k = refl.hkl(2, i), l = refl.hkl(3, i);
    float c = 0.0f;
    if (control.ICORR < 0) c = qfac * (s * s);
    if (control.ICORR > 0) c = qfac * s;
    // The design row; 2hk is (2h)k.
    tencom.PAR = {h * h, k * k, l * l, 2.0f * h * k, 2.0f * h * l, 2.0f * k * l, c};
    for (int p = 1; p <= 7; ++p) {
      const float wa = w * tencom.par(p);
      for (int r = 1; r <= 7; ++r) tencom.anorm(p, r) += wa * tencom.par(r);
      (*rhs)[static_cast<std::size_t>(p - 1)] += wa * q;
    }
  }
}

// Replaces each dependent element by its governing one (x_d = f x_g) or removes it (x_d = 0),
// leaving its rows and columns zero so that the inversion passes it over.
void fold_constraints(const Constraints& cons, Tencom& tencom, std::array<float, 7>& rhs,
                      std::int32_t& nfree) {
  auto b = [&](int p) -> float& { return rhs[static_cast<std::size_t>(p - 1)]; };
  nfree = 7;
  for (std::size_t e = 0; e < 5; ++e) {
    const int d = cons.IDEP[e], g = cons.IGOV[e];
    const float f = cons.CFAC[e];
    if (d == 0) continue;
    if (g != 0) {
      // The row reads the folded column, so (g, g) gains 2f N(d, g) + f**2 N(d, d).
      for (int m = 1; m <= 7; ++m) tencom.anorm(m, g) += tencom.anorm(m, d) * f;
      for (int m = 1; m <= 7; ++m) tencom.anorm(g, m) += f * tencom.anorm(d, m);
      b(g) += f * b(d);
    }
    for (int m = 1; m <= 7; ++m) {
      tencom.anorm(m, d) = 0.0f;
      tencom.anorm(d, m) = 0.0f;
    }
    b(d) = 0.0f;
    tencom.anorm(d, 7 + d) = 0.0f;
    nfree -= 1;
  }
}

// Fills each tied element and its row and column of Inv from its governing element. Taken
// in list order this also covers the covariance of two elements tied to the same one.
void expand_constraints(const Constraints& cons, Tencom& tencom) {
  for (std::size_t e = 0; e < 5; ++e) {
    const int d = cons.IDEP[e], g = cons.IGOV[e];
    const float f = cons.CFAC[e];
    if (d == 0 || g == 0) continue;
    tencom.par(d) = tencom.par(g) * f;
    for (int m = 1; m <= 7; ++m) {
      tencom.inv(d, m) = f * tencom.inv(g, m);
      tencom.inv(m, d) = f * tencom.inv(m, g);
    }
    tencom.inv(d, d) = f * tencom.inv(g, g) * f;
  }
}

void correlations(const Tencom& tencom, Channels& channels, Refinement& result) {
  const float v = tencom.inv(7, 7);
  for (int i = 1; i <= 6; ++i) {
    float& rc = result.RCORR[static_cast<std::size_t>(i - 1)];
    rc = 0.0f;
    if (v * tencom.inv(i, i) > 0.0f) {
      rc = tencom.inv(7, i) /
           checked_sqrt(v * tencom.inv(i, i), channels.screen, "correlation with the correction");
    }
  }
}

}  // namespace

void refine(Control& control, const Constraints& constraints, const Reflections& reflections,
            Channels& channels, Tencom& tencom, Refinement& result) {
  static constexpr auto& kTooFew =
      "(1X,48HNOT ENOUGH OBSERVATIONS TO SOLVE THIS PROBLEM - ,I2,18H REFLECTIONS READ.)"_fmt;
  static constexpr auto& kSingular = "(1X,48HLS-MATRIX IS SINGULAR. CHECK YOUR 2-THETA CARDS.)"_fmt;
  static constexpr auto& kZeroFull =
      "(1X,46H2-THETA-ZERO HAS BEEN CHANGED BY THE AMOUNT OF,F7.3,3H TO,F7.3,8H DEGREES/"
      "71H THE CORRELATIONS WITH THE ELEMENTS OF THE RECIPROCAL METRIC TENSOR ARE,6F7.3)"_fmt;
  static constexpr auto& kZeroBrief =
      "(1X,'2-THETA corrected by  ',F7.3,', New value    = ',F7.3,' STOPNI ')"_fmt;

  std::array<float, 7> rhs{};
  for (;;) {
    // While cycles remain, each pass builds and solves the normal equations; the pass after
    // the last cycle only recomputes the observations at the final zero.
    const bool solve = control.NCYC > 0;
    if (solve) {
      tencom.ANORM.fill(0.0f);
      rhs.fill(0.0f);
    }
    observe(control, reflections, tencom, result, solve ? &rhs : nullptr);
    if (!solve) return;

    for (int p = 1; p <= 7; ++p) tencom.anorm(p, 7 + p) = 1.0f;
    fold_constraints(constraints, tencom, rhs, result.NFREE);
    if (control.ICORR == 0) {
      // x7 is not refined: its lone unit pivot solves it to exactly 0.
      tencom.anorm(7, 7) = 1.0f;
      result.NFREE -= 1;
    }
    if (reflections.NREF < result.NFREE) abort_run(channels, kTooFew, {reflections.NREF});
    if (!invert(tencom.ANORM, 7, constraints.IDEP)) abort_run(channels, kSingular, {});

    for (int p = 1; p <= 7; ++p) {
      float sum = 0.0f;
      for (int q = 1; q <= 7; ++q) sum += rhs[static_cast<std::size_t>(q - 1)] * tencom.inv(p, q);
      tencom.par(p) = sum;
    }
    expand_constraints(constraints, tencom);
    correlations(tencom, channels, result);
    if (control.ICORR <= 0) return;

    // x7 is (pi/360) times the shift of the zero.
    const float dzero = tencom.par(7) / kPiOver360;
    control.ZERO2T = control.ZERO2T + dzero;
    const auto& rc = result.RCORR;
    format::write(channels.full, kZeroFull,
                  {dzero, control.ZERO2T, rc[0], rc[1], rc[2], rc[3], rc[4], rc[5]});
    format::write(channels.brief, kZeroBrief, {dzero, control.ZERO2T});
    control.NCYC -= 1;
    if (std::fabs(dzero) <= kZeroLimit) control.NCYC = 0;
  }
}

}  // namespace latfit
