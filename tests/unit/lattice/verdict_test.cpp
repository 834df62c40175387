/*
 * Checks that a run which reaches its normal end is still judged by the cell it gives. Cards go
 * through the reader and solve, and the tests then look at the Solution: stop tells whether the
 * steps ran through, invalid_cell why the cell cannot be used. The two are independent enough that
 * stop can be none while succeeded is false.
 */
#include "lattice/verdict.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for isnan
#include <string>
#include <vector>

#include "../support/cards.hpp"
#include "lattice/solve.hpp"

namespace latfit::lattice {
namespace {

using fixtures::card;
using fixtures::crlf_lines;

// Builds a whole input file: a title, the control line, then the cards. The control line's second
// number is the crystal system, 1 for triclinic and 9 for cubic.
Solution solved(const std::string& control, const std::vector<std::string>& cards) {
  std::vector<std::string> lines = {"VERDICT", control};
  lines.insert(lines.end(), cards.begin(), cards.end());
  const DataFileReading reading = fixtures::read_text(crlf_lines(lines));
  EXPECT_FALSE(reading.failure);
  return solve(reading.problem);
}

// Runs that finish with NORMAL END but give no usable cell.
TEST(Verdict, FinishedRunsWithoutAValidCellAreFailures) {
  struct Case {
    const char* what;
    std::string control;
    std::vector<std::string> cards;
    const char* message;
  };
  // Six cards are plenty by count for two unknowns, g11 and the zero, but as copies of one
  // reflection they hold a single independent equation.
  const std::vector<std::string> six(6, card("   1   1   1", "27.4134"));
  // In the triclinic set, 222 and 400 only repeat 111 and 200 times four, leaving five independent
  // equations for six unknowns. For the wavelength of 1E-30, 1 / wavelength**2 is 1E60, far beyond
  // the largest float of about 3.4E38.
  const Case cases[] = {
      {"a rank-deficient triclinic set (222 || 111, 400 || 200)",
       "    0    1   1.54056",
       {card("   1   1   1", "27.4134"), card("   2   0   0", "31.7527"),
        card("   2   2   0", "45.4951"), card("   3   1   1", "53.9171"),
        card("   2   2   2", "56.5213"), card("   4   0   0", "66.2707"),
        card("   3   3   1", "73.1132")},
       "the refinement gave no valid cell: the variance of g22 is negative"},
      {"six identical cards with a refined zero", "    3    9   1.54056", six,
       "the refinement gave no valid cell: the variance of g11 is negative"},
      {"a 2-theta beyond the float range",
       "    0    9   1.54056",
       {card("   1   1   1", "27.4134"), card("   2   0   0", "1E999"),
        card("   2   2   0", "45.4951")},
       "the refinement gave no valid cell: g11 is not a number"},
      {"a card wavelength of 1E-30",
       "    0    9   1.54056",
       {card("   1   1   1", "27.4134"), card("   2   0   0", "31.7527", "", "1E-30"),
        card("   2   2   0", "45.4951")},
       "the refinement gave no valid cell: g11 is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Solution s = solved(c.control, c.cards);
    EXPECT_EQ(s.stop, Stop::none);
    // Fatal, because the message below dereferences invalid_cell.
    ASSERT_TRUE(s.invalid_cell);
    EXPECT_FALSE(succeeded(s));
    EXPECT_EQ(describe(*s.invalid_cell), c.message);
  }
}

// The cards of the float-range case above with an ordinary angle for 200, so that angle alone
// makes the difference.
TEST(Verdict, AGoodRunIsValid) {
  const Solution s = solved("    0    9   1.54056",
                            {card("   1   1   1", "27.4134"), card("   2   0   0", "31.7527"),
                             card("   2   2   0", "45.4951")});
  EXPECT_FALSE(s.invalid_cell);
  EXPECT_TRUE(succeeded(s));
}

// A zero step that is not a number ends the cycles: one pair of zero lines, not 99999.
TEST(Verdict, ANaNZeroStepEndsTheCycles) {
  const Solution s = solved("99999    9   1.54056",
                            {card("   1   1   1", "27.4134"), card("   2   0   0", "1E999"),
                             card("   2   2   0", "45.4951")});
  // A NaN compares false with any limit, so waiting for a small step would never end the cycles
  // early.
  ASSERT_EQ(s.refinement.cycles.size(), 1u);
  EXPECT_TRUE(std::isnan(s.refinement.cycles[0].zero_step));
  ASSERT_TRUE(s.invalid_cell);
}

}  // namespace
}  // namespace latfit::lattice
