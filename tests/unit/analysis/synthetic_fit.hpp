// Powder problems made in double precision from a known cell, and a weighted least-squares
// fit of their own (normal equations, Gauss-Jordan with pivoting), to feed the diagnostics
// what a run would leave and to check them against refits.
#pragma once

#include <algorithm>  // for sort
#include <array>
#include <cmath>  // for sin, cos, asin, sqrt, log, fabs
#include <cstdint>
#include <numbers>
#include <random>
#include <utility>  // for pair, swap, move
#include <vector>

#include "analysis/diagnostics.hpp"

namespace latfit::analysis_test {

using analysis::Correction;
using analysis::Observation;
using Tensor = std::array<double, 6>;  // g11 g22 g33 g12 g13 g23

constexpr double kPi = std::numbers::pi;
constexpr double kWavelength = 1.5406;
constexpr double kQFactor = 4 / (kWavelength * kWavelength);

struct Cell {
  double a, b, c, alpha, beta, gamma;  // Angstrom, degrees
};

// The reciprocal tensor by the textbook reciprocal-cell formulas (not by inversion).
inline Tensor reciprocal_of(const Cell& cell) {
  const double r = kPi / 180;
  const double ca = std::cos(cell.alpha * r), cb = std::cos(cell.beta * r),
               cg = std::cos(cell.gamma * r);
  const double sa = std::sin(cell.alpha * r), sb = std::sin(cell.beta * r),
               sg = std::sin(cell.gamma * r);
  const double v =
      cell.a * cell.b * cell.c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  const double as = cell.b * cell.c * sa / v, bs = cell.a * cell.c * sb / v,
               cs = cell.a * cell.b * sg / v;
  const double cas = (cb * cg - ca) / (sb * sg), cbs = (ca * cg - cb) / (sa * sg),
               cgs = (ca * cb - cg) / (sa * sb);
  return {as * as, bs * bs, cs * cs, as * bs * cgs, as * cs * cbs, bs * cs * cas};
}

inline double q_of(const Tensor& g, const std::array<double, 3>& m) {
  const double h = m[0], k = m[1], l = m[2];
  return g[0] * h * h + g[1] * k * k + g[2] * l * l + 2 * g[3] * h * k + 2 * g[4] * h * l +
         2 * g[5] * k * l;
}

// One card: indices, observed 2θ and its e.s.d. (degrees), 4/λ².
struct Card {
  std::array<double, 3> hkl;
  double two_theta;
  double sigma;
  double q_factor = kQFactor;
};

inline double two_theta_of(const Tensor& g, const std::array<double, 3>& hkl, double qfac) {
  return 2 * std::asin(std::sqrt(q_of(g, hkl) / qfac)) * 180 / kPi;
}

// Normal deviates by Box-Muller from mt19937, whose sequence the standard fixes.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : engine_(seed) {}
  double next() {
    const auto u = [&] { return (static_cast<double>(engine_()) + 0.5) / 4294967296.0; };
    const double u1 = u(), u2 = u();
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * kPi * u2);
  }

 private:
  std::mt19937 engine_;
};

// The crystal systems' ties, written out here apart from the code under test:
// {dependent, governing (-1: zero), factor}.
struct TestTie {
  int d, g;
  double f;
};
inline std::vector<TestTie> test_ties(int isym) {
  switch (isym) {
    case 2:
      return {{4, -1, 0}, {5, -1, 0}};
    case 3:
      return {{3, -1, 0}, {5, -1, 0}};
    case 4:
      return {{3, -1, 0}, {4, -1, 0}};
    case 5:
      return {{3, -1, 0}, {4, -1, 0}, {5, -1, 0}};
    case 6:
      return {{1, 0, 1}, {3, -1, 0}, {4, -1, 0}, {5, -1, 0}};
    case 7:
      return {{1, 0, 1}, {3, 0, 0.5}, {4, -1, 0}, {5, -1, 0}};
    case 8:
      return {{1, 0, 1}, {2, 0, 1}, {4, 3, 1}, {5, 3, 1}};
    case 9:
      return {{1, 0, 1}, {2, 0, 1}, {3, -1, 0}, {4, -1, 0}, {5, -1, 0}};
    default:
      return {};
  }
}

// Solves A x = b and inverts A (m x m, row by row) by Gauss-Jordan with partial pivoting.
inline std::pair<std::vector<double>, std::vector<double>> solve_and_invert(std::vector<double> a,
                                                                            std::vector<double> b) {
  const std::size_t m = b.size();
  std::vector<double> inv(m * m, 0.0);
  for (std::size_t i = 0; i < m; ++i) inv[i * m + i] = 1;
  for (std::size_t k = 0; k < m; ++k) {
    std::size_t piv = k;
    for (std::size_t r = k + 1; r < m; ++r)
      if (std::fabs(a[r * m + k]) > std::fabs(a[piv * m + k])) piv = r;
    for (std::size_t j = 0; j < m; ++j) {
      std::swap(a[k * m + j], a[piv * m + j]);
      std::swap(inv[k * m + j], inv[piv * m + j]);
    }
    std::swap(b[k], b[piv]);
    const double d = a[k * m + k];
    for (std::size_t j = 0; j < m; ++j) {
      a[k * m + j] /= d;
      inv[k * m + j] /= d;
    }
    b[k] /= d;
    for (std::size_t r = 0; r < m; ++r) {
      if (r == k) continue;
      const double f = a[r * m + k];
      for (std::size_t j = 0; j < m; ++j) {
        a[r * m + j] -= f * a[k * m + j];
        inv[r * m + j] -= f * inv[k * m + j];
      }
      b[r] -= f * b[k];
    }
  }
  return {b, inv};
}

struct FitResult {
  Tensor g{};
  double correction = 0;  // x7
  double zero = 0;        // final zero, degrees
  double s = 0;
  std::vector<int> free;           // free tensor elements
  std::vector<double> covariance;  // s² (XᵀX)⁻¹ over the free elements then x7, row by row
  std::vector<Observation> observations;
  analysis::FitState state(int isym, Correction correction_kind) const {
    return {isym, correction_kind, g};
  }
};

inline std::vector<int> free_elements(int isym) {
  std::vector<int> free;
  for (int e = 0; e < 6; ++e) {
    bool tied = false;
    for (const TestTie& t : test_ties(isym)) tied = tied || t.d == e;
    if (!tied) free.push_back(e);
  }
  return free;
}

// The linear weighted fit of given observations (weights, Q_obs and correction columns as
// they are). Q_calc includes the correction term for either kind of correction.
inline FitResult fit_observations(int isym, Correction corr, std::vector<Observation> obs) {
  FitResult fit;
  fit.free = free_elements(isym);
  const std::size_t m = fit.free.size(), p = m + (corr != Correction::none ? 1 : 0);
  const auto row_of = [&](const Observation& o) {
    const double h = o.hkl[0], k = o.hkl[1], l = o.hkl[2];
    std::array<double, 6> full = {h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l};
    for (const TestTie& tie : test_ties(isym))
      if (tie.g >= 0) full[tie.g] += tie.f * full[tie.d];
    std::vector<double> x;
    for (const int e : fit.free) x.push_back(full[e]);
    if (p > m) x.push_back(o.correction_column);
    return x;
  };
  std::vector<double> a(p * p, 0.0), b(p, 0.0);
  for (const Observation& o : obs) {
    const std::vector<double> x = row_of(o);
    for (std::size_t i = 0; i < p; ++i) {
      b[i] += o.weight * x[i] * o.q_obs;
      for (std::size_t j = 0; j < p; ++j) a[i * p + j] += o.weight * x[i] * x[j];
    }
  }
  const auto [beta, inv] = solve_and_invert(a, b);
  for (std::size_t j = 0; j < m; ++j) fit.g[fit.free[j]] = beta[j];
  for (const TestTie& t : test_ties(isym)) fit.g[t.d] = t.g >= 0 ? t.f * fit.g[t.g] : 0;
  fit.correction = p > m ? beta[m] : 0;
  double sum = 0;
  for (Observation& o : obs) {
    o.q_calc = q_of(fit.g, o.hkl) + (p > m ? o.correction_column * fit.correction : 0);
    sum += o.weight * (o.q_obs - o.q_calc) * (o.q_obs - o.q_calc);
  }
  const double dof = static_cast<double>(obs.size()) - static_cast<double>(p);
  fit.s = dof > 0 ? std::sqrt(sum / dof) : 0;
  fit.covariance = inv;
  for (double& v : fit.covariance) v *= fit.s * fit.s;
  fit.observations = std::move(obs);
  return fit;
}

// Observed Q, weights and correction columns of the cards at a zero, as the run forms them.
inline std::vector<Observation> observe(Correction corr, const std::vector<Card>& cards,
                                        double zero) {
  std::vector<Observation> obs;
  for (const Card& card : cards) {
    const double t = card.two_theta - zero;
    const double half = std::sin(t * kPi / 360), s = std::sin(t * kPi / 180);
    Observation o;
    o.hkl = card.hkl;
    o.q_obs = card.q_factor * half * half;
    const double e = s * card.q_factor * (kPi / 360) * card.sigma;
    o.weight = e * e > 0 ? 1 / (e * e) : 1 / (o.q_obs * o.q_obs * 1e-4);
    o.correction_column = corr == Correction::q_correction ? card.q_factor * s * s
                          : corr == Correction::zero_shift ? card.q_factor * s
                                                           : 0;
    obs.push_back(o);
  }
  return obs;
}

// The weighted fit as the run does it, in double: the Q correction, or zero cycles (at most
// `cycles`, ending at a shift of 0.002° or less) and then the observations at the final zero,
// whose Q_calc has no correction term.
inline FitResult weighted_fit(int isym, Correction corr, const std::vector<Card>& cards,
                              double zero = 0, int cycles = 5) {
  double z = zero;
  FitResult fit;
  for (int cycle = 0;; ++cycle) {
    fit = fit_observations(isym, corr, observe(corr, cards, z));
    if (corr != Correction::zero_shift) break;
    const double shift = fit.correction / (kPi / 360);
    z += shift;
    if (std::fabs(shift) <= 0.002 || cycle + 1 >= cycles) break;
  }
  fit.zero = z;
  if (corr == Correction::zero_shift) {
    fit.observations = observe(corr, cards, z);
    double sum = 0;
    for (Observation& o : fit.observations) {
      o.q_calc = q_of(fit.g, o.hkl);
      sum += o.weight * (o.q_obs - o.q_calc) * (o.q_obs - o.q_calc);
    }
    const double dof = static_cast<double>(cards.size()) - static_cast<double>(fit.free.size() + 1);
    fit.s = dof > 0 ? std::sqrt(sum / dof) : 0;
  }
  return fit;
}

// Cards for the lowest-angle index triples of a cell (one of each ±hkl, h k l within
// `range`; with `positive`, only h k l ≥ 0), exact angles.
inline std::vector<Card> lowest_cards(const Tensor& g, std::size_t count, double sigma,
                                      bool positive = false, int range = 4) {
  std::vector<std::pair<double, std::array<double, 3>>> all;
  for (int h = 0; h <= range; ++h)
    for (int k = -range; k <= range; ++k)
      for (int l = -range; l <= range; ++l) {
        if (h == 0 && (k < 0 || (k == 0 && l <= 0))) continue;
        if (positive && (k < 0 || l < 0)) continue;
        const std::array<double, 3> hkl = {static_cast<double>(h), static_cast<double>(k),
                                           static_cast<double>(l)};
        all.push_back({q_of(g, hkl), hkl});
      }
  std::sort(all.begin(), all.end());
  std::vector<Card> cards;
  for (std::size_t i = 0; i < all.size() && cards.size() < count; ++i) {
    const double tt = two_theta_of(g, all[i].second, kQFactor);
    if (tt < 150) cards.push_back({all[i].second, tt, sigma});
  }
  return cards;
}

}  // namespace latfit::analysis_test
