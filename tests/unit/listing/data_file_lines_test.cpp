// The lines the data file leaves in the reports, as far as the reading got.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "../support/cards.hpp"
#include "listing/listing.hpp"
#include "reports.hpp"

namespace latfit {
namespace {

using fixtures::card;
using fixtures::crlf_lines;

// The title is printed as a full card of 80 columns, trailing blanks included; a longer text would
// be cut to 80.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

// The reports of a data file's lines.
struct Listed : fixtures::Reports {
  // The base class is built before this body runs, so the channels are ready to be written to. A
  // test can then keep the whole listing as one const object.
  explicit Listed(const std::string& text) {
    listing::write_data_file_lines(fixtures::read_text(text), channels);
  }
};

// The control card holds ICORR first and ISYM second, so -1 and 5 ask for the Q correction on an
// orthorhombic cell. With no reflection cards the count line is still printed, with 0.
TEST(DataFileLines, HeaderAndCountWithTheQCorrection) {
  const Listed r(crlf_lines({"A TITLE", "   -1    5   1.54056"}));
  EXPECT_EQ(r.full.text,
            crlf_lines({padded("A TITLE"), " LATTICE CONSTANT REFINEMENT.",
                        " THE SYMMETRY IS ORTHORHOMBIC",
                        " THE WAVELENGTH IS   1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000",
                        " CORRECTION TO Q-VALUE PROPORTIONAL TO (4/(LAMBDA**2))*SIN(2-THETA)**2 "
                        "TO BE REFINED. (ICORR = -1)",
                        "    0 REFLECTIONS READ"}));
  // Of the data file's lines only the title goes to the brief report.
  EXPECT_EQ(r.brief.text, crlf_lines({padded("A TITLE")}));
  EXPECT_EQ(r.screen.text, "");
}

// The symmetry names are padded to twelve characters, the length of ORTHORHOMBIC, so the blanks
// before the line ends matter. The fourth and fifth numbers of the control card are the
// wavelength's e.s.d. and the starting zero; 0.02000 is printed with three decimals as 0.020.
TEST(DataFileLines, SymmetryAndCorrectionLinesByTheControlCard) {
  const struct {
    const char* control;
    const char* lines;  // between the title and the count
  } cases[] = {
      // Any negative ICORR prints the same line.
      {"   -5    1   1.54056",
       " LATTICE CONSTANT REFINEMENT.\r\n THE SYMMETRY IS TRICLINIC   \r\n THE WAVELENGTH IS   "
       "1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000\r\n CORRECTION TO Q-VALUE PROPORTIONAL TO "
       "(4/(LAMBDA**2))*SIN(2-THETA)**2 TO BE REFINED. (ICORR = -1)\r\n"},
      {"    3    6   1.54056   0.00010   0.02000",
       " LATTICE CONSTANT REFINEMENT.\r\n THE SYMMETRY IS TETRAGONAL  \r\n THE WAVELENGTH IS   "
       "1.54056 ANGSTROM WITH AN E.S.D. OF   0.00010\r\n 2-THETA-ZERO TO BE REFINED WITH A "
       "STARTING VALUE OF  0.020\r\n"},
      // No correction, no line.
      {"    0    9   1.54056",
       " LATTICE CONSTANT REFINEMENT.\r\n THE SYMMETRY IS CUBIC       \r\n THE WAVELENGTH IS   "
       "1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000\r\n"},
  };
  for (const auto& c : cases) {
    const Listed r(crlf_lines({"T", c.control}));
    // `c.lines` carries its own line ends, so it is joined on as it stands.
    EXPECT_EQ(r.full.text, crlf_lines({padded("T")}) + c.lines + "    0 REFLECTIONS READ\r\n")
        << c.control;
  }
}

// Four cards are given, but the one with angle 0 and the one with a blank angle are not counted,
// which leaves 2.
TEST(DataFileLines, TheCountLeavesOutCardsWithoutAnAngle) {
  const Listed r(crlf_lines({"T", "    0    5   1.54056", card("   1   1   1", "30.99"),
                             card("   2   0   0", "0"), card("   2   1   0", ""),
                             card("   0   0   4", "50.25")}));
  EXPECT_TRUE(r.full.text.ends_with("\r\n    2 REFLECTIONS READ\r\n")) << r.full.text;
}

TEST(DataFileLines, MoreCardsThanTheTableHoldsOneCapacityLineThenTheCount) {
  std::string text = crlf_lines({"T", "    0    9   1.54056"});
  // Each card gets its own index h and an angle from 10.1 up to 35.0 degrees, so all 250 have an
  // angle and count as read.
  for (int i = 1; i <= 250; ++i) {
    char line[64];
    // Fills 39 characters including the line end, well within the buffer. The widths place the
    // indices and the angle in the columns of a reflection card.
    std::snprintf(line, sizeof line, "%5d          %4d   0   0%10.4f\r\n", i, i, 10.0 + i * 0.1);
    text += line;
  }
  const Listed r(text);
  const std::string header =
      crlf_lines({padded("T"), " LATTICE CONSTANT REFINEMENT.", " THE SYMMETRY IS CUBIC       ",
                  " THE WAVELENGTH IS   1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000"});
  // The count tells the cards read, 250, not the 200 that are used. Comparing the whole text shows
  // that the capacity line comes once and not for each of the 50 cards too many.
  EXPECT_EQ(r.full.text, header + crlf_lines({" ONLY THE FIRST 200 REFLECTIONS ARE USED. YOU MAY, "
                                              "HOWEVER, CHANGE THE DIMENSIONS OF THIS PROGRAM.",
                                              "  250 REFLECTIONS READ"}));
}

// As far as the reading got: the title on both reports, the header lines once the control
// card is read with a valid ISYM, the count once every card is read.
TEST(DataFileLines, AsFarAsTheReadingGot) {
  const std::string header =
      crlf_lines({" LATTICE CONSTANT REFINEMENT.", " THE SYMMETRY IS CUBIC       ",
                  " THE WAVELENGTH IS   1.54056 ANGSTROM WITH AN E.S.D. OF   0.00000"});
  // `title` is a flag because the title goes to two reports, while `full` lists what only the full
  // report adds. An empty file has not even a title. The bad card comes after a valid control
  // card, so the header lines are there but the count is not.
  const struct {
    const char* name;
    std::string text;
    std::string full;  // after the title
    bool title;
  } cases[] = {
      {"empty file", "", "", false},
      {"title only", crlf_lines({"T"}), "", true},
      // The stop message follows with the solution's lines.
      {"invalid ISYM 0", crlf_lines({"T", "    0    0   1.54056", card("   1   0   0", "10")}), "",
       true},
      {"invalid ISYM 10", crlf_lines({"T", "    0   10   1.54056"}), "", true},
      {"invalid ISYM -3", crlf_lines({"T", "    0   -3   1.54056"}), "", true},
      {"bad card", crlf_lines({"T", "    0    9   1.54056", card("   1   1   1", "  12.3x")}),
       header, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Listed r(c.text);
    const std::string title = c.title ? crlf_lines({padded("T")}) : "";
    EXPECT_EQ(r.full.text, title + c.full);
    EXPECT_EQ(r.brief.text, title);
    EXPECT_EQ(r.screen.text, "");
  }
}

}  // namespace
}  // namespace latfit
