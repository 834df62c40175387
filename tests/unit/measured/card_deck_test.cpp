// The golden and example card decks through the measured-variable refinement in 2θ agree
// with the present single-precision refinement's cells within that one's s.u.s, with the
// terms chosen by ICORR as the present one chooses them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../support/test_files.hpp"
#include "lattice/data_file.hpp"
#include "lattice/solve.hpp"
#include "measured/from_cards.hpp"
#include "measured/refinement.hpp"
#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::measured {
namespace {

struct Deck {
  lattice::DataFileReading reading;
  lattice::CardLog log;
};

Deck read_deck(const std::string& path) {
  Deck deck;
  records::TextSource in(fixtures::test_file(path));
  records::LineReader lines(path, in);
  deck.reading = lattice::read_data_file(lines, deck.log);
  return deck;
}

TEST(CardDeck, GoldenAndExampleCellsAgreeWithThePresentRefinement) {
  for (const char* path :
       {"golden/cubic_own_wavelengths/CUBIC.KVI", "golden/hexagonal_zero/HEXA.KVI",
        "golden/hexagonal_gamma_noise/HEXNOISE.KVI", "golden/monoclinic_a_wavelength_esd/MONOA.KVI",
        "golden/monoclinic_b_plain/MONOB.KVI", "golden/monoclinic_c_zero/MONOC.KVI",
        "golden/orthorhombic_zero_far_off/ORTHO.KVI", "golden/rhombohedral_plain/RHOMB.KVI",
        "golden/tetragonal_q_correction/TETRA.KVI", "golden/triclinic_q_correction/TRICLINIC.KVI",
        "golden/capacity_250_cards/MANY.KVI", "../examples/CUBIC.KVI", "../examples/HEXAGONAL.KVI",
        "../examples/MONOCLINIC.KVI"}) {
    SCOPED_TRACE(path);
    const Deck deck = read_deck(path);
    ASSERT_EQ(deck.reading.stage, lattice::ReadStage::reflections);
    const lattice::Solution present = lattice::solve(deck.reading.problem);
    ASSERT_TRUE(lattice::succeeded(present));
    const auto [problem, request] = from_cards(deck.reading.problem, deck.log);
    const Result measured = refine(problem, request);
    ASSERT_TRUE(measured.stop == StopReason::converged ||
                measured.stop == StopReason::precision_limit)
        << stop_reason_text(measured.stop);
    const auto& cell = present.direct_cell;
    // Edges are cell[0..2], angles cell[6..8], in computation order, as the direct cell's.
    constexpr std::size_t kPresent[6] = {0, 1, 2, 8, 7, 6};
    for (std::size_t k = 0; k < 6; ++k) {
      const double su = cell.cell_sigma[kPresent[k]];
      const double value = cell.cell[kPresent[k]];
      const double ours = measured.cells.direct.parameter[k].value;
      EXPECT_LE(std::fabs(ours - value), std::max(double(su), 1e-5 * std::fabs(value)))
          << "parameter " << k << ": " << ours << " against " << value << "(" << su << ")";
    }
  }
}

TEST(CardDeck, IcorrChoosesTheTerms) {
  const auto terms = [](const char* path) {
    const Deck deck = read_deck(path);
    return from_cards(deck.reading.problem, deck.log).second.refine;
  };
  EXPECT_EQ(terms("golden/hexagonal_zero/HEXA.KVI"), std::vector<Term>{Term::zero});
  EXPECT_EQ(terms("golden/tetragonal_q_correction/TETRA.KVI"),
            std::vector<Term>{Term::q_correction});
  EXPECT_TRUE(terms("golden/monoclinic_b_plain/MONOB.KVI").empty());
  // Lines keep their source line numbers and their own wavelengths.
  const Deck deck = read_deck("golden/cubic_own_wavelengths/CUBIC.KVI");
  const PeakProblem p = from_cards(deck.reading.problem, deck.log).first;
  EXPECT_EQ(p.peaks.front().line, 3u);
  EXPECT_TRUE(std::any_of(p.peaks.begin(), p.peaks.end(),
                          [](const Peak& k) { return k.wavelength.has_value(); }));
}

}  // namespace
}  // namespace latfit::measured
