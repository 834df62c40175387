// The data warnings of a file read whole: which cards, at which lines, in what words; and the
// reading with its card log is the same reading as without it.
#include "lattice/data_warnings.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "records/byte_source.hpp"
#include "records/line_reader.hpp"

namespace latfit::lattice {
namespace {

// Text wider than the field is returned uncut and would push the later fields out of their
// columns, so callers must keep to the width.
std::string right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// A reflection card: h k l in columns 16-27, then 2-theta, its e.s.d. and a wavelength.
std::string card(const std::string& hkl, const std::string& two_theta, const std::string& esd = "",
                 const std::string& lambda = "") {
  std::string line = right("R", 15);
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // For the last index no blank is found and find gives npos: substr then takes the rest of the
    // text. The start wraps round to 0 afterwards, which is harmless because the loop ends there.
    const std::size_t blank = hkl.find(' ', start);
    line += right(hkl.substr(start, blank - start), 4);
    start = blank + 1;
  }
  // These fields fill columns 28-37, 38-47 and 48-57; an empty string becomes ten blanks, which
  // reads as a missing value.
  return line + right(two_theta, 10) + right(esd, 10) + right(lambda, 10);
}

std::string file(const std::string& control, const std::vector<std::string>& cards) {
  std::string text = "TITLE\r\n" + control + "\r\n";
  for (const auto& c : cards) text += c + "\r\n";
  return text;
}

std::vector<std::string> warnings_of(const std::string& text) {
  records::TextSource source(text);
  records::LineReader in("T.KVI", source);
  CardLog log;
  const DataFileReading reading = read_data_file(in, log);
  // A non-fatal check, since ASSERT cannot be used in a function that returns a value. Reaching
  // reflections means the file was read to its end.
  EXPECT_EQ(reading.stage, ReadStage::reflections);
  std::vector<std::string> lines;
  for (const DataWarning& w : data_warnings(reading.problem, log))
    lines.push_back((w.line != 0 ? "line " + std::to_string(w.line) + ": " : "") + describe(w));
  return lines;
}

// ICORR 0, ISYM 9: one free parameter, so the three reflections of kGood leave two degrees of
// freedom and raise no warning.
const std::string kCubic = "    0    9   1.54056";
const std::vector<std::string> kGood = {card("1 1 1", "27.4134"), card("2 0 0", "31.7527"),
                                        card("2 2 0", "45.4951")};

// The want list is complete and in order; an empty one means that the file must give no warnings.
struct Case {
  const char* what;
  std::string data_file;
  std::vector<std::string> want;
};

TEST(DataWarnings, EachKindNamesItsCardAndWhatIsUsed) {
  const std::vector<Case> cases = {
      {"good cards", file(kCubic, kGood), {}},
      {"negative angle, skipped; a zero one is a blank card",
       file(kCubic, {kGood[0], card("1 0 0", "-3.5"), card("1 0 0", "0."), kGood[1]}),
       {"line 4: 2θ is negative (-3.5°): the card is skipped"}},
      {"angle of 180 or more",
       file(kCubic, {kGood[0], card("9 9 9", "180."), card("9 9 8", "179.99"), kGood[1]}),
       {"line 4: 2θ is 180° or more (180°)"}},
      {"negative and tiny e.s.d.s; 1e-5 is allowed",
       file(kCubic, {card("1 1 1", "27.4134", "-0.01"), card("2 0 0", "31.7527", "0.000009"),
                     card("2 2 0", "45.4951", "0.00001")}),
       {"line 3: the e.s.d. of 2θ is negative (-0.01°): 0.1° is used",
        "line 4: the e.s.d. of 2θ is below 1e-5° (9e-06°): no instrument measures that, and far "
        "smaller values overflow the weights"}},
      {"a card's negative wavelength",
       file(kCubic, {kGood[0], card("2 0 0", "31.7527", "", "-1.5"), kGood[2]}),
       {"line 4: the card's wavelength is negative (-1.5 Å): the control card's is used"}},
      {"a control wavelength of 0 that cards use",
       file("    0    9   0.00000", {kGood[0], card("2 0 0", "31.7527", "", "1.54056"), kGood[2]}),
       {"line 2: the wavelength is not positive (0 Å), and 2 cards use it"}},
      {"a control wavelength of 0 that no card uses",
       file("    0    9   0.00000",
            {card("1 1 1", "27.4134", "", "1.54056"), card("2 0 0", "31.7527", "", "1.54056")}),
       {}},
      {"indices that are not integers, and 0 0 0",
       file(kCubic, {card("3.5 1 -0.5", "27.4134"), card("0 0 0", "31.7527"), kGood[2]}),
       {"line 3: the index 3.5 is not an integer: 3.5 is used in the fit and 3 is printed",
        "line 3: the index -0.5 is not an integer: -0.5 is used in the fit and 0 is printed",
        "line 4: the indices are 0 0 0: the card counts as an observation"}},
      {"the same reflection twice; at another wavelength it is a pair",
       file(kCubic,
            {kGood[0], kGood[1], card("1 1 1", "27.48", "", "1.54439"), card("1 1 1", "27.42")}),
       {"line 6: the same h k l and wavelength as line 3"}},
      {"no degrees of freedom: two reflections, a and the zero",
       file("    3    9   1.54056", {kGood[0], kGood[1]}),
       {"no degrees of freedom (2 reflections for 2 parameters): the e.s.d.s are undefined"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Whole lists are compared, so an extra warning fails the case as much as a missing one.
    EXPECT_EQ(warnings_of(c.data_file), c.want);
  }
}

TEST(DataWarnings, ManyCardsAreListedWithinBounds) {
  std::vector<std::string> cards;
  // Angles run from 10 to 59.5 in steps of 0.5 and then repeat. to_string writes six decimals, at
  // most nine characters here, which fits the 10-column field.
  for (int i = 0; i < 250; ++i) cards.push_back(card("1 0 0", std::to_string(10 + i % 100 * 0.5)));
  for (int i = 0; i < 30; ++i) cards.push_back(card("1 0 0", "-1.0"));
  const auto lines = warnings_of(file("    0    1   1.54056", cards));
  // The repeated cards are many; only the warnings of other kinds are checked here.
  std::vector<std::string> other;
  for (const auto& line : lines)
    if (line.find("same h k l") == std::string::npos) other.push_back(line);
  // One warning for the full table, 20 negative angles listed singly and one line for the other 10
  // make 22.
  ASSERT_EQ(other.size(), 22u);
  EXPECT_EQ(other[0], "line 203: more than 200 reflections (250): only the first 200 are used");
  EXPECT_EQ(other[1], "line 253: 2θ is negative (-1°): the card is skipped");
  EXPECT_EQ(other[20], "line 272: 2θ is negative (-1°): the card is skipped");
  EXPECT_EQ(other[21], "10 more cards with a negative 2θ are skipped");
}

TEST(DataWarnings, TheLogLeavesTheReadingAsItIs) {
  const std::string text = file(kCubic, {kGood[0], card("1 0 0", "-3."), kGood[1],
                                         card("2 2 0", "45.4951", "-1.", "-2."), kGood[2]});
  // Each reading gets its own source and reader over the same text, so neither starts where the
  // other stopped.
  records::TextSource plain_source(text), logged_source(text);
  records::LineReader plain_in("T.KVI", plain_source), logged_in("T.KVI", logged_source);
  CardLog log;
  const DataFileReading plain = read_data_file(plain_in);
  const DataFileReading logged = read_data_file(logged_in, log);
  // Comparing bytes covers the whole Problem, unused table entries included, and not just the
  // fields a reader of the results would look at.
  EXPECT_EQ(std::memcmp(&plain.problem, &logged.problem, sizeof plain.problem), 0);
  EXPECT_EQ(plain.stage, logged.stage);
  EXPECT_EQ(log.control_line, 2);
  EXPECT_EQ(log.kept[2].line, 6);
  // The log holds the value on the card, while the problem holds the 0.1 that replaces it.
  EXPECT_EQ(log.kept[2].sigma_as_read, -1.0f);
  EXPECT_EQ(log.kept[2].wavelength_as_read, -2.0f);
  EXPECT_EQ(logged.problem.reflections()[2].sigma_two_theta, 0.1f);
}

}  // namespace
}  // namespace latfit::lattice
