// The data file: title, control card, reflection cards, and how far the reading got.
#include "lattice/data_file.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/cards.hpp"

namespace latfit::lattice {
namespace {

using fixtures::card;
using fixtures::crlf_lines;
using fixtures::read_text;

// The string takes its length from the title's size, not from a terminator, so trailing blanks are
// kept and comparisons need padded().
std::string title_of(const Problem& p) {
  return std::string(p.title.data(), p.title.size());
}

// 80 is the width of the title's A80 field: "A TITLE" gains 73 blanks.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST(DataFile, ControlCardWithMissingFields) {
  // Format (2I5,3F10.5) puts ICORR in columns 1-5, ISYM in 6-10 and the wavelength in 11-20. This
  // card stops at column 20, so the last two fields are absent and must read as zero.
  const DataFileReading r = read_text(crlf_lines({"A TITLE", "   -1    5   1.54056"}));
  // With no reflection cards after the control card, the end of the file is a normal end: the
  // stage still advances to reflections.
  EXPECT_EQ(r.stage, ReadStage::reflections);
  EXPECT_FALSE(r.failure);
  EXPECT_EQ(title_of(r.problem), padded("A TITLE"));
  const Settings& s = r.problem.settings;
  EXPECT_EQ(s.ICORR, -1);
  EXPECT_EQ(s.ISYM, 5);
  EXPECT_EQ(s.wavelength, 1.54056f);
  EXPECT_EQ(s.wavelength_sigma, 0.0f);
  EXPECT_EQ(s.zero_shift, 0.0f);
  // Exact equality works because the expected 4/λ² is formed in float too; for 1.54056 it is about
  // 1.6854.
  EXPECT_EQ(r.problem.q_factor(), 4.0f / (1.54056f * 1.54056f));
  EXPECT_EQ(r.problem.reflection_count, 0);
  EXPECT_EQ(r.problem.cards_with_angle, 0);
}

TEST(DataFile, EveryControlField) {
  const Settings s =
      read_text(crlf_lines({"T", "    3    6   1.54056   0.00010   0.02000"})).problem.settings;
  EXPECT_EQ(s.ICORR, 3);
  EXPECT_EQ(s.ISYM, 6);
  EXPECT_EQ(s.wavelength, 1.54056f);
  EXPECT_EQ(s.wavelength_sigma, 0.0001f);
  EXPECT_EQ(s.zero_shift, 0.02f);
}

TEST(DataFile, ReflectionCardsAndTheirDefaults) {
  // Three of the six reflection cards have a positive angle. They fill consecutive table entries,
  // so refl[1] is the fifth card and refl[2] the sixth.
  const DataFileReading r = read_text(crlf_lines(
      {"T", "    0    5   1.54056", card("   1   1   1", "30.990000"),  // filled only to column 37
       card("   2   0   0", "   0.0000"),  // zero angle: skipped, not counted
       card("   2   1   0", ""),           // blank angle: skipped
       card("   3   0   0", "-12.5"),      // negative angle: skipped
       card("  -1  2.   3", "40.5", "-0.05", "-1.0"),
       card("   0   0   4", "50.25", "0.02", "1.54439")}));
  EXPECT_EQ(r.stage, ReadStage::reflections);
  const Problem& p = r.problem;
  ASSERT_EQ(p.reflection_count, 3);
  EXPECT_EQ(p.cards_with_angle, 3);
  const auto refl = p.reflections();
  EXPECT_EQ(refl[0].hkl, (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(refl[0].two_theta_obs, 30.99f);
  // The first card ends after its angle, so the blank e.s.d. becomes 0.1 and the blank wavelength
  // gives the control card's Q factor.
  EXPECT_EQ(refl[0].sigma_two_theta, 0.1f);
  EXPECT_EQ(refl[0].q_factor, p.q_factor());
  // A non-positive e.s.d. or wavelength on a card takes the default.
  EXPECT_EQ(refl[1].hkl, (std::array<float, 3>{-1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(refl[1].two_theta_obs, 40.5f);
  EXPECT_EQ(refl[1].sigma_two_theta, 0.1f);
  EXPECT_EQ(refl[1].q_factor, p.q_factor());
  EXPECT_EQ(refl[2].sigma_two_theta, 0.02f);
  EXPECT_EQ(refl[2].q_factor, 4.0f / (1.54439f * 1.54439f));
}

TEST(DataFile, MillerIndicesAreRealsAsRead) {
  // The indices are three 4-column fields, " 0.5", "-1.5" and " 2.2". They are split by column, so
  // no blank is needed between the first two.
  const DataFileReading r =
      read_text(crlf_lines({"T", "    0    1   1.54056", card(" 0.5-1.5 2.2", "30.000")}));
  ASSERT_EQ(r.problem.reflection_count, 1);
  EXPECT_EQ(r.problem.reflections()[0].hkl, (std::array<float, 3>{0.5f, -1.5f, 2.2f}));
}

TEST(DataFile, MoreCardsThanTheTableHoldsAreCountedAndDropped) {
  std::string text = crlf_lines({"T", "    0    9   1.54056"});
  for (int i = 1; i <= 250; ++i) {
    char line[64];
    // The number and ten blanks fill columns 1-15, the indices 16-27 and the angle 28-37. With CR
    // LF and the terminator that takes 40 of the 64 bytes.
    std::snprintf(line, sizeof line, "%5d          %4d   0   0%10.4f\r\n", i, i, 10.0 + i * 0.1);
    text += line;
    if (i % 50 == 0) text += crlf_lines({card("   1   0   0", "0")});  // not counted
  }
  const DataFileReading r = read_text(text);
  EXPECT_EQ(r.stage, ReadStage::reflections);
  EXPECT_EQ(r.problem.cards_with_angle, 250);
  ASSERT_EQ(r.problem.reflection_count, kReflectionCapacity);
  // Entry 199 holds card 200, at 10 + 200 * 0.1 = 30 degrees. The zero-angle cards mixed in must
  // take no slot, or an earlier card would stand here.
  EXPECT_EQ(r.problem.reflections()[199].hkl[0], 200.0f);
  EXPECT_EQ(r.problem.reflections()[199].two_theta_obs, 30.0f);
}

TEST(DataFile, InvalidSymmetryEndsTheReadingAtTheControlCard) {
  for (const char* code : {"    0", "   10", "   -3"}) {
    SCOPED_TRACE(code);
    const DataFileReading r = read_text(crlf_lines(
        {"T", std::string("    0") + code + "   1.54056", card("   1   0   0", "10"), "bad"}));
    // The codes 0, 10 and -3 are no crystal system. The control card itself was read, so the stage
    // is control and its wavelength is kept.
    EXPECT_EQ(r.stage, ReadStage::control);
    EXPECT_FALSE(r.failure);  // the card that could not be read is never reached
    EXPECT_EQ(r.problem.reflection_count, 0);
    EXPECT_EQ(r.problem.cards_with_angle, 0);
    EXPECT_EQ(r.problem.settings.wavelength, 1.54056f);
  }
}

// A failure of the file layer keeps what was read before it, and the stage says how far.
TEST(DataFile, FileLayerFailuresKeepWhatWasRead) {
  const struct {
    const char* name;
    std::string text;
    ReadStage stage;
    std::int32_t reflections;
    const char* failure;
  } cases[] = {
      {"empty file", "", ReadStage::nothing, 0,
       "TEST.KVI, line 1: the file ends before this line (needed for (A80))"},
      {"no control card", crlf_lines({"ONLY A TITLE"}), ReadStage::title, 0,
       "TEST.KVI, line 2: the file ends before this line (needed for (2I5,3F10.5))"},
      {"bad control field", crlf_lines({"T", "    0    x"}), ReadStage::title, 0,
       "TEST.KVI, line 2, columns 6-10: \"x\" is not an integer (I5)"},
      {"bad angle",
       crlf_lines({"T", "    0    9   1.54056", card("   1   0   0", "10.0"),
                   card("   1   1   1", "  12.3x")}),
       ReadStage::control, 1, "TEST.KVI, line 4, columns 28-37: \"12.3x\" is not a number (F10.6)"},
      {"last line without CR LF",
       crlf_lines({"T", "    0    9   1.54056", card("   1   0   0", "10.0")}) +
           card("   1   1   0", "14.0"),
       ReadStage::control, 1, "TEST.KVI, line 4: the last line has no CR LF at its end"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DataFileReading r = read_text(c.text);
    EXPECT_EQ(r.stage, c.stage);
    // Fatal, because the next check dereferences the failure.
    ASSERT_TRUE(r.failure);
    EXPECT_EQ(*r.failure, c.failure);
    EXPECT_EQ(r.problem.reflection_count, c.reflections);
    if (c.stage != ReadStage::nothing) {
      EXPECT_EQ(r.problem.title[0], c.text[0]);  // the title was kept
    }
  }
}

}  // namespace
}  // namespace latfit::lattice
