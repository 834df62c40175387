// The data file: title, control card, reflection cards, and the lines they leave in the reports.
#include "input/data_file.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/step_channels.hpp"
#include "records/failure.hpp"

namespace latfit {
namespace {

using support::crlf_lines;

// A reflection card: 15 label columns, the three indices in 12 columns, then 2-theta, its
// e.s.d. and the card's own wavelength, each in 10 columns; empty trailing fields are left off.
std::string card(const std::string& hkl, std::string two_theta, std::string esd = "",
                 std::string lambda = "") {
  // hkl has to be exactly 12 characters long, because nothing pads it here and another length
  // would shift the fields behind it.
  std::string line = std::string(15, ' ') + hkl;
  if (two_theta.empty() && esd.empty()) return line;
  // resize pads with blanks to the ten columns of the field, but would also cut a longer text
  // without notice.
  two_theta.resize(10, ' ');
  line += two_theta;
  if (esd.empty() && lambda.empty()) return line;
  esd.resize(10, ' ');
  // The wavelength comes last and needs no padding. If it is given without an e.s.d., the blank
  // e.s.d. field still keeps it in its own columns.
  return line + esd + lambda;
}

// Titles are written at their full 80 columns, so expected lines need the trailing blanks.
std::string padded(std::string text, std::size_t width = 80) {
  text.resize(width, ' ');
  return text;
}

// GoogleTest builds a new fixture for each test, so the structures and channel texts start fresh.
// A second read within one test adds to the same texts, which is why such tests clear them first.
struct DataFile : testing::Test, support::StepChannels {
  Control control;
  Constraints constraints;
  Reflections reflections;

  // The stream and reader last for this call, while the results stay in the members for the checks
  // that follow.
  void read(const std::string& text) {
    records::TextSource in(text);
    records::LineReader lines("TEST.KVI", in);
    read_data_file(lines, channels, control, constraints, reflections);
  }
};

// The card ends after the wavelength, so SWAVEL and ZERO2T become 0. A negative ICORR gives one
// cycle, and QFAC0 is 4 / 1.54056^2, about 1.6854. The brief report gets just the title, and the
// screen gets nothing.
TEST_F(DataFile, ControlCardWithMissingFieldsAndTheQCorrection) {
  read(crlf_lines({"A TITLE", "   -1    5   1.54056"}));
  EXPECT_EQ(control.ICORR, -1);
  EXPECT_EQ(control.ISYM, 5);
  EXPECT_EQ(control.WAVEL, 1.54056f);
  EXPECT_EQ(control.SWAVEL, 0.0f);
  EXPECT_EQ(control.ZERO2T, 0.0f);
  EXPECT_EQ(control.NCYC, 1);
  EXPECT_EQ(control.QFAC0, 4.0f / (1.54056f * 1.54056f));
  EXPECT_EQ(reflections.NREF, 0);
  EXPECT_EQ(
      full.text,
      padded("A TITLE") + "\r\n" +
          crlf_lines({" LATTICE CONSTANT REFINEMENT.", " THE SYMMETRY IS ORTHORHOMBIC",
                      " THE WAVELENGTH IS   1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000",
                      " CORRECTION TO Q-VALUE PROPORTIONAL TO (4/(LAMBDA**2))*SIN(2-THETA)**2 TO "
                      "BE REFINED. (ICORR = -1)",
                      "    0 REFLECTIONS READ"}));
  EXPECT_EQ(brief.text, padded("A TITLE") + "\r\n");
  EXPECT_EQ(screen.text, "");
}

// The "-1" in the line is fixed text: an ICORR of -5 prints it as well and also gives one cycle.
TEST_F(DataFile, AnyNegativeIcorrPrintsTheSameLine) {
  read(crlf_lines({"T", "   -5    1   1.54056"}));
  EXPECT_NE(full.text.find("TO BE REFINED. (ICORR = -1)\r\n"), std::string::npos);
  EXPECT_EQ(control.NCYC, 1);
}

// ICORR 3 becomes NCYC 3, and the starting zero of 0.02 is shown with three decimals. The names of
// the symmetries are padded to 12 columns, the length of ORTHORHOMBIC, hence the blanks before the
// line end.
TEST_F(DataFile, PositiveIcorrRefinesTheZeroWithThatManyCycles) {
  read(crlf_lines({"T", "    3    6   1.54056   0.00010   0.02000"}));
  EXPECT_EQ(control.NCYC, 3);
  EXPECT_NE(full.text.find(" THE SYMMETRY IS TETRAGONAL  \r\n"
                           " THE WAVELENGTH IS   1.54056 ANGSTROM WITH AN E.S.D. OF   0.00010\r\n"
                           " 2-THETA-ZERO TO BE REFINED WITH A STARTING VALUE OF  0.020\r\n"),
            std::string::npos)
      << full.text;
}

TEST_F(DataFile, NoCorrectionLineForIcorrZero) {
  read(crlf_lines({"T", "    0    9   1.54056"}));
  EXPECT_NE(full.text.find(" THE SYMMETRY IS CUBIC       \r\n THE WAVELENGTH IS"),
            std::string::npos);
  // Both correction lines contain "REFINED", so one search rules out the two of them.
  EXPECT_EQ(full.text.find("REFINED"), std::string::npos);
}

// Three of the five cards are kept and stored without gaps, so the fourth card lands at index 1. A
// blank or negative e.s.d. becomes 0.1, and a blank or negative wavelength falls back to QFAC0. A
// positive wavelength gives the card its own factor, 4 / 1.54439^2.
TEST_F(DataFile, ReflectionCardsAndTheirDefaults) {
  read(crlf_lines({"T", "    0    5   1.54056",
                   card("   1   1   1", "30.990000"),  // filled only to column 37
                   card("   2   0   0", "   0.0000"),  // zero angle: skipped, not counted
                   card("   2   1   0", ""),           // blank angle: skipped
                   card("  -1  2.   3", "40.5", "-0.05", "-1.0"),
                   card("   0   0   4", "50.25", "0.02", "1.54439")}));
  ASSERT_EQ(reflections.NREF, 3);
  EXPECT_EQ(reflections.HKL[0], (std::array<float, 3>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(reflections.TTOBS[0], 30.99f);
  EXPECT_EQ(reflections.SIGTT[0], 0.1f);
  EXPECT_EQ(reflections.QFAC[0], control.QFAC0);
  EXPECT_EQ(reflections.HKL[1], (std::array<float, 3>{-1.0f, 2.0f, 3.0f}));
  EXPECT_EQ(reflections.SIGTT[1], 0.1f);
  EXPECT_EQ(reflections.QFAC[1], control.QFAC0);
  EXPECT_EQ(reflections.SIGTT[2], 0.02f);
  EXPECT_EQ(reflections.QFAC[2], 4.0f / (1.54439f * 1.54439f));
  EXPECT_NE(full.text.find("\r\n    3 REFLECTIONS READ\r\n"), std::string::npos);
}

// The indices are split by columns, four to a field, so "-1.5" may touch the field before it.
// Their typed points override F4.0, and the fractions are kept without rounding.
TEST_F(DataFile, MillerIndicesAreRealsAsRead) {
  read(crlf_lines({"T", "    0    1   1.54056", card(" 0.5-1.5 2.2", "30.000")}));
  ASSERT_EQ(reflections.NREF, 1);
  EXPECT_EQ(reflections.HKL[0], (std::array<float, 3>{0.5f, -1.5f, 2.2f}));
}

TEST_F(DataFile, MoreCardsThanTheTableHoldsAreCountedAndDropped) {
  std::string text = crlf_lines({"T", "    0    9   1.54056"});
  for (int i = 1; i <= 250; ++i) {
    char card[64];
    // The number and ten blanks fill the 15 label columns, the indices take 12 and the angle 10,
    // so a card is 37 characters plus the line end and fits the buffer. Angles start at 10.1,
    // which keeps the cards clear of the rule that skips zero angles.
    std::snprintf(card, sizeof card, "%5d          %4d   0   0%10.4f\r\n", i, i, 10.0 + i * 0.1);
    text += card;
  }
  read(text);
  EXPECT_EQ(reflections.NREF, 200);
  // Entries count from 0, so index 199 holds card 200: the first cards are kept, not the last.
  EXPECT_EQ(reflections.HKL[199][0], 200.0f);
  const std::string capacity =
      " ONLY THE FIRST 200 REFLECTIONS ARE USED. YOU MAY, HOWEVER, CHANGE THE DIMENSIONS OF THIS "
      "PROGRAM.\r\n";
  const auto at = full.text.find(capacity);
  ASSERT_NE(at, std::string::npos) << full.text;
  // Fifty cards are dropped, but the notice appears once. The line after it gives the number of
  // cards read, 250, and not the 200 stored.
  EXPECT_EQ(full.text.find(capacity, at + 1), std::string::npos);
  EXPECT_EQ(full.text.substr(at + capacity.size()), "  250 REFLECTIONS READ\r\n");
}

// Codes 1 to 9 are valid, so 0 and 10 test both edges. The run ends before the wavelength line is
// written, and the message goes to the full report and the screen but not to the brief one.
TEST_F(DataFile, InvalidSymmetryEndsTheRun) {
  for (const char* code : {"    0", "   10", "   -3"}) {
    full.text.clear();
    brief.text.clear();
    screen.text.clear();
    EXPECT_THROW(read(crlf_lines({"T", std::string("    0") + code + "   1.54056",
                                  card("   1   0   0", "10")})),
                 RunAborted);
    const std::string message = " INVALID SYMMETRY INDICATOR, JOB TERMINATED.\r\n";
    EXPECT_EQ(full.text, padded("T") + "\r\n" + message);
    EXPECT_EQ(brief.text, padded("T") + "\r\n");
    EXPECT_EQ(screen.text, message);
  }
}

TEST_F(DataFile, TheFirstAndLastSystemsAreAccepted) {
  read(crlf_lines({"T", "    0    1   1.54056"}));
  EXPECT_NE(full.text.find(" THE SYMMETRY IS TRICLINIC   \r\n"), std::string::npos);
  EXPECT_EQ(constraints.IDEP, (std::array<std::int32_t, 5>{0, 0, 0, 0, 0}));
  full.text.clear();
  // This read uses the same constraints as the first, so the values for code 9 must replace the
  // zeros that code 1 left there.
  read(crlf_lines({"T", "    0    9   1.54056"}));
  EXPECT_EQ(constraints.IDEP, (std::array<std::int32_t, 5>{2, 3, 4, 5, 6}));
}

TEST_F(DataFile, AFileEndingBeforeTheControlCardIsAFileLayerFailure) {
  try {
    read(crlf_lines({"ONLY A TITLE"}));
    FAIL() << "no failure";
  } catch (const records::FileLayerError& failure) {
    EXPECT_NE(std::string(failure.what()).find("TEST.KVI"), std::string::npos) << failure.what();
  }
  // The title is written before the control card is read, so it remains in the report after the
  // failure.
  EXPECT_EQ(full.text, padded("ONLY A TITLE") + "\r\n");
}

TEST_F(DataFile, AnUnreadableFieldIsAFileLayerFailureNamingIt) {
  try {
    read(crlf_lines({"T", "    0    9   1.54056", card("   1   1   1", "  12.3x")}));
    FAIL() << "no failure";
  } catch (const records::FileLayerError& failure) {
    const std::string what = failure.what();
    EXPECT_NE(what.find("TEST.KVI"), std::string::npos) << what;
    EXPECT_NE(what.find("line 3"), std::string::npos) << what;
    EXPECT_NE(what.find("28-37"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace latfit
