// Synthetic patterns of every crystal family, in standard and other settings, with Kα2
// doubling and lines that overlap: every assigned peak gets its true indices and each
// ambiguous one really has two or more lines, by Bragg's law, within its window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "assignment/peak_matching.hpp"
#include "cell.hpp"
#include "symmetry/card_system.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

using testing::bragg_two_theta;
using testing::kKAlpha1;
using testing::kKAlpha2;
using testing::reciprocal_tensor;

// The six cell values go to reciprocal_tensor in this order, with the angles in degrees, and isym
// is checked against the space group before any peak is made.
struct PatternCase {
  const char* symbol;
  int isym;
  std::array<double, 6> cell;  // a b c α β γ
};

// Some rows give one structure in two settings. Pnma and Pbnm share the same three edges in
// another order, and the R-3c:R edge follows from the R-3c:H cell: sqrt(4.7589²/3 + 12.991²/9) is
// about 5.128.
const PatternCase kPatterns[] = {
    {"P-1", 1, {5.1, 6.3, 7.2, 81.5, 97.2, 103.9}},
    {"P 1 1 21/b", 2, {5.05, 6.21, 7.13, 90, 90, 97.3}},
    {"P 1 21/n 1", 3, {7.312, 5.486, 9.875, 90, 104.35, 90}},
    {"C 1 2/c 1", 3, {9.75, 8.91, 5.27, 90, 105.6, 90}},
    {"P 21 1 1", 4, {6.1, 5.3, 4.7, 92.8, 90, 90}},
    {"Pnma", 5, {5.74, 7.69, 5.45, 90, 90, 90}},
    {"Pbnm", 5, {5.45, 5.74, 7.69, 90, 90, 90}},
    {"I 41/a m d:2", 6, {3.785, 3.785, 9.514, 90, 90, 90}},
    {"P42/mnm", 6, {4.5937, 4.5937, 2.9587, 90, 90, 90}},
    {"P4/mmm", 6, {4.0, 4.0, 4.0, 90, 90, 90}},  // a = c: 100 on 001, 110 on 101, ...
    {"P6_3/mmc", 7, {3.2094, 3.2094, 5.2105, 90, 90, 120}},
    {"P3_121", 7, {4.913, 4.913, 5.405, 90, 90, 120}},
    {"R-3c:H", 7, {4.7589, 4.7589, 12.991, 90, 90, 120}},
    {"R-3c:R", 8, {5.128, 5.128, 5.128, 55.28, 55.28, 55.28}},
    {"Fm-3m", 9, {5.4309, 5.4309, 5.4309, 90, 90, 90}},
    {"Ia-3d", 9, {12.376, 12.376, 12.376, 90, 90, 90}},
};

// Holds what a made peak really is: truth[i] belongs to peaks[i], so the two vectors must grow
// together. The wavelength is an index, 0 for Kα1 and 1 for Kα2, and is compared directly with
// Candidate::wavelength.
struct TruePeak {
  Miller hkl;
  std::size_t wavelength;
};

TEST(SyntheticPatterns, TrueIndicesAndRealOverlaps) {
  constexpr double kSigma = 0.01, kMaxTwoTheta = 90;
  const Measurement measurement{Variable::two_theta, {kKAlpha1, kKAlpha2}};
  const std::array<double, 2> wavelengths = {kKAlpha1, kKAlpha2};
  int total_assigned = 0, total_ambiguous = 0, kalpha2_assigned = 0;
  for (const PatternCase& c : kPatterns) {
    SCOPED_TRACE(c.symbol);
    const symmetry::SpaceGroup group = *symmetry::find_space_group(c.symbol).group;
    ASSERT_FALSE(symmetry::card_system_mismatch(group, c.isym));
    const auto& p = c.cell;
    const auto g = reciprocal_tensor(p[0], p[1], p[2], p[3], p[4], p[5]);
    ASSERT_FALSE(symmetry::cell_metric_mismatch(group, g, 1e-9));
    const double q_max = 2 / (kKAlpha1 * kKAlpha1);  // 2θ = 90° at Kα1
    // The lines run 5 % past the limit in Q, so a peak just below 90° can still meet a line that
    // lies just above it.
    const auto lines = generate_lines(group, g, q_max * 1.05);
    ASSERT_TRUE(lines);
    // A Kα1 peak at each line below 90°, and a Kα2 peak beside every third one above 40°,
    // each moved by a fraction of σ.
    std::vector<Peak> peaks;
    std::vector<TruePeak> truth;
    for (std::size_t i = 0; i < lines->size(); ++i) {
      const Miller& hkl = (*lines)[i].hkl;
      for (std::size_t w = 0; w < 2; ++w) {
        const double two_theta = bragg_two_theta(g, hkl, wavelengths[w]);
        if (two_theta > kMaxTwoTheta || (w == 1 && (two_theta < 40 || i % 3 != 0))) continue;
        // The shift is the same on every run, as it depends on the number of peaks so far. It
        // stays within 0.004°, far inside the 0.03° window, so the true line cannot fall outside
        // it.
        const double jitter = 0.4 * kSigma * std::sin(7.0 * static_cast<double>(peaks.size()));
        peaks.push_back({two_theta + jitter, kSigma, std::nullopt});
        truth.push_back({hkl, w});
      }
    }
    // With few or no peaks the checks below would pass without testing anything.
    ASSERT_GT(peaks.size(), 8u);
    // The peaks are in line order, and a Kα2 peak may stand before a Kα1 peak of lower angle. The
    // result is read by the same index, so it must keep the order of the input.
    const auto assignments =
        match_peaks(peaks, *lines, line_positions(*lines, measurement), group, MatchSettings{});
    for (std::size_t i = 0; i < peaks.size(); ++i) {
      const PeakAssignment& a = assignments[i];
      const std::string where = "peak at " + std::to_string(peaks[i].position);
      EXPECT_DOUBLE_EQ(a.window, 3 * kSigma);
      ASSERT_NE(a.kind, PeakKind::unindexed) << where;
      bool truth_found = false;
      for (const Candidate& cand : a.candidates) {
        // The position is worked out again from the tensor and not taken from line_positions, so a
        // mistake there would show here.
        const double bragg = bragg_two_theta(g, cand.hkl, wavelengths[cand.wavelength]);
        EXPECT_LE(std::fabs(peaks[i].position - bragg), a.window) << where;
        truth_found |= cand.hkl == truth[i].hkl && cand.wavelength == truth[i].wavelength;
      }
      EXPECT_TRUE(truth_found) << where;
      // Unindexed peaks have already ended the test, so the other branch holds the ambiguous ones,
      // for which used() must give null.
      if (a.kind == PeakKind::assigned) {
        ++total_assigned;
        kalpha2_assigned += truth[i].wavelength == 1;
        EXPECT_EQ(a.candidates.size(), 1u);
      } else {
        ++total_ambiguous;
        EXPECT_GE(a.candidates.size(), 2u) << where;
        EXPECT_EQ(a.used(), nullptr);
      }
    }
  }
  // These totals over all the patterns keep the test from passing when nearly every peak is
  // ambiguous, or when overlaps or Kα2 peaks hardly occur.
  EXPECT_GT(total_assigned, 1000);
  EXPECT_GT(total_ambiguous, 100);
  EXPECT_GT(kalpha2_assigned, 100);
}

}  // namespace
}  // namespace latfit::assignment
