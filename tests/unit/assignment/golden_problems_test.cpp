// The examples and golden problems with their indices set aside: assigned in rounds from the
// refined cell with its edges 0.3 % long, after the coarse start, each round refined by the card
// deck's refinement (latfit::solve) on the peaks assigned so far, in the holohedry of the problem's
// crystal system (no absences beyond the lattice's). Every assigned peak gets indices equivalent to
// its card's.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "../support/test_files.hpp"
#include "assignment/assignment_rounds.hpp"
#include "cell.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"
#include "symmetry/symbol_lookup.hpp"

namespace latfit::assignment {
namespace {

// Keyed by the ISYM setting. Keys 2, 3 and 4 are monoclinic with unique axis c, b and a; key 8
// uses rhombohedral axes, so no centring absences arise. A key outside the map makes at() throw.
const std::map<int, const char*> kHolohedry = {
    {1, "P-1"},    {2, "P 1 1 2/m"}, {3, "P 1 2/m 1"}, {4, "P 2/m 1 1"}, {5, "Pmmm"},
    {6, "P4/mmm"}, {7, "P6/mmm"},    {8, "R-3m:R"},    {9, "Pm-3m"},
};

// Applies each Laue rotation to h; the set merges repeats, so 1 0 0 in Pm-3m gives six members.
std::set<Miller> orbit(const symmetry::SpaceGroup& group, const Miller& h) {
  std::set<Miller> out;
  for (const symmetry::Rotation& r : group.laue_rotations()) out.insert(symmetry::times(h, r));
  return out;
}

TEST(GoldenProblems, IndicesRecoveredFromACellOffByThreeTenthsOfAPercent) {
  const char* const files[] = {"../examples/CUBIC.KVI",
                               "../examples/HEXAGONAL.KVI",
                               "../examples/MONOCLINIC.KVI",
                               "golden/cubic_own_wavelengths/CUBIC.KVI",
                               "golden/hexagonal_zero/HEXA.KVI",
                               "golden/monoclinic_a_wavelength_esd/MONOA.KVI",
                               "golden/monoclinic_b_plain/MONOB.KVI",
                               "golden/monoclinic_c_zero/MONOC.KVI",
                               "golden/orthorhombic_zero_far_off/ORTHO.KVI",
                               "golden/rhombohedral_plain/RHOMB.KVI"};
  for (const char* file : files) {
    SCOPED_TRACE(file);
    const std::string text = fixtures::test_file(file);
    records::TextSource source(text);
    records::LineReader lines(file, source);
    const lattice::Problem problem = lattice::read_data_file(lines).problem;
    // Solved with the cards' own indices, this gives the reference cell and zero from which the
    // trial is made. A failure here ends the whole test, including the files still to come.
    const lattice::Solution indexed = lattice::solve(problem);
    ASSERT_TRUE(lattice::succeeded(indexed));
    const symmetry::SpaceGroup group =
        *symmetry::find_space_group(kHolohedry.at(problem.settings.ISYM)).group;

    // The wavelengths of the cards, the control card's first.
    Measurement measurement{Variable::two_theta, {}};
    // Distinct wavelengths are kept as the cards' float factors. Positions in this list match
    // those in measurement.wavelengths, so a candidate's wavelength index serves both.
    std::vector<float> q_factors = {problem.q_factor()};
    std::vector<Peak> peaks;
    std::vector<std::size_t> wavelength_of;
    for (const lattice::Reflection& r : problem.reflections()) {
      auto at = std::find(q_factors.begin(), q_factors.end(), r.q_factor);
      // Inserting may reallocate and invalidate the old iterator, so the returned one is kept for
      // the index below.
      if (at == q_factors.end()) at = q_factors.insert(q_factors.end(), r.q_factor);
      wavelength_of.push_back(static_cast<std::size_t>(at - q_factors.begin()));
      // The given indices are left out, so matching sees only angle and sigma.
      peaks.push_back({r.two_theta_obs, r.sigma_two_theta, std::nullopt});
    }
    // The factor is 4/λ², hence λ = 2/√q: 1.685316 gives 1.5406.
    for (const float q : q_factors) measurement.wavelengths.push_back(2 / std::sqrt(double{q}));

    // The card deck's refinement on the assigned peaks, with the problem's settings.
    const Refinement refine = [&](std::span<const Peak>, std::span<const PeakAssignment> a) {
      lattice::Problem p = problem;
      // Works on a copy, so each round starts again from the full problem. Storage is refilled
      // from the front, and only the first reflection_count entries count.
      p.reflection_count = 0;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (const Candidate* c = a[i].used()) {
          // Keeps the card's observed angle and sigma and replaces only indices and wavelength
          // factor. The shared i relies on the assignments being in card order, one for each peak.
          lattice::Reflection r = problem.reflections()[i];
          r.hkl = {float(c->hkl[0]), float(c->hkl[1]), float(c->hkl[2])};
          r.q_factor = q_factors[c->wavelength];
          p.reflection_storage[static_cast<std::size_t>(p.reflection_count++)] = r;
        }
      const lattice::Solution s = lattice::solve(p);
      // An empty result tells the rounds that no cell came out of this refinement.
      if (!lattice::succeeded(s)) return std::optional<TrialCell>{};
      TrialCell cell;
      for (std::size_t e = 0; e < 6; ++e)
        cell.reciprocal_tensor[e] = double{s.refinement.reciprocal_tensor[e]};
      cell.zero = double{s.refinement.zero_shift};
      double sum = 0;
      for (std::size_t i = 0; i < a.size(); ++i)
        if (const Candidate* c = a[i].used()) {
          // The zero shift is part of the observed angle, so it comes off before comparing with
          // Bragg's angle; peaks without a used candidate do not enter the sum.
          const double d = peaks[i].position - cell.zero -
                           testing::bragg_two_theta(cell.reciprocal_tensor, c->hkl,
                                                    measurement.wavelengths[c->wavelength]);
          sum += d * d;
        }
      cell.rms_residual = std::sqrt(sum / p.reflection_count);
      return std::optional<TrialCell>{cell};
    };

    TrialCell trial;
    // Edges 0.3 % longer mean a tensor smaller by 1.003² = 1.006009; the refined zero is kept
    // unchanged.
    for (std::size_t e = 0; e < 6; ++e)
      trial.reciprocal_tensor[e] =
          double{indexed.refinement.reciprocal_tensor[e]} / (1.003 * 1.003);
    trial.zero = double{indexed.refinement.zero_shift};
    // Searched unless every low-angle peak finds a line (see CoarseSearch::search_below).
    RoundSettings round_settings;
    // The optional must hold a value before the next line reaches into it.
    round_settings.coarse = CoarseSearch{};
    round_settings.coarse->search_below = 1;
    const Rounds rounds =
        assign_in_rounds(peaks, group, measurement, trial, MatchSettings{}, refine, round_settings);
    EXPECT_TRUE(rounds.converged);
    int assigned = 0;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
      const PeakAssignment& a = rounds.assignments[i];
      if (a.kind != PeakKind::assigned) continue;
      ++assigned;
      const auto& card = problem.reflections()[i].hkl;
      const Miller given = {int(card[0]), int(card[1]), int(card[2])};
      // The matched triple may be another member of the card's orbit, such as 1 0 0 for 0 0 1 in a
      // cubic cell, so membership is tested rather than equality.
      EXPECT_EQ(orbit(group, given).count(a.candidates.front().hkl), 1u) << "card " << i + 1;
      EXPECT_EQ(a.candidates.front().wavelength, wavelength_of[i]) << "card " << i + 1;
    }
    // Doubling the count avoids integer division: of 7 peaks 4 must be assigned, where 7 / 2 would
    // accept 3.
    EXPECT_GE(2 * assigned, static_cast<int>(peaks.size()));
  }
}

}  // namespace
}  // namespace latfit::assignment
