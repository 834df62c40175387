/*
 * Solves whole card decks and checks the CIF text written from them, along with the verdict on
 * whether a run may be written as CIF at all. A test takes a deck from a golden file or spells it
 * out inline, turns it into a problem, and lets SampleRun hold the problem with its solution. The
 * writer's text then goes through item(), which picks out one value, or is searched for a literal
 * passage where the layout of a loop matters. Expected figures are fixed strings, so a change in
 * rounding, in the s.u. rule or in the solver shows up here.
 */
#include "cif/cif_writer.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for nanf
#include <string>

#include "sample_runs.hpp"

namespace latfit {
namespace {

using testing::cif_of;
using testing::json_of;
using testing::problem_of;
using testing::SampleRun;
using testing::test_file;
using testing::verdict_of;
using testing::with_title;

// The value column of an item, as the CIF holds it: "5.64014(10)" of "_cell_length_a".
std::string item(const std::string& cif, const std::string& name) {
  // The line break before the name and the blank after it make this a whole name with its value on
  // the same line. A name in a loop heading is followed by a line break instead, so it is not
  // found.
  const std::size_t at = cif.find("\n" + name + " ");
  // A marker instead of an empty string keeps a missing item apart from one with an empty value;
  // the test of cards with their own wavelengths expects it.
  if (at == std::string::npos) return "<none>";
  // The match starts at the line break, so at + 1 + name.size() is the first blank after the name;
  // the padding that aligns the columns is skipped from there.
  const std::size_t value = cif.find_first_not_of(' ', at + 1 + name.size());
  return cif.substr(value, cif.find('\n', value) - value);
}

// The cases fix the rules: only the part after the last slash counts, each byte that is not
// allowed becomes one underscore, and a name that leaves nothing becomes "latfit". A "data_"
// already in the name is kept, not taken for the heading's own prefix.
TEST(CifBlockName, IsCleanedToACode) {
  const struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"CUBIC", "CUBIC"},
      {"name with blanks", "name_with_blanks"},
      {"runs/2024/NaCl-1.5", "NaCl-1.5"},
      {"runs/", "latfit"},
      {"", "latfit"},
      {"a#b$c'd\"e;f[g]", "a_b_c_d_e_f_g_"},
      {"\xc3\x9c"
       "ber",
       "__ber"},  // each byte of a UTF-8 letter
      {"data_x", "data_x"},
  };
  for (const auto& c : cases) EXPECT_EQ(cif::cif_block_name(c.name), c.want) << c.name;
  // Longer names are cut to 70 characters, so with "data_" in front the block heading has 75.
  EXPECT_EQ(cif::cif_block_name(std::string(90, 'A')), std::string(70, 'A'));
}

// pdCIF: 2θ(corrected) = 2θ(measured) + offset, and the run subtracts its zero.
TEST(CifWriter, OffsetIsMinusTheZero) {
  // The example's zero is refined to +0.0486 from a true error of +0.05.
  const SampleRun refined(problem_of(test_file("../examples/CUBIC.KVI")));
  // The sign is asserted first, because the minus expected below only tests the reversal if the
  // refined zero is positive.
  ASSERT_GT(refined.solution->refinement.zero_shift, 0.04f);
  // Only the value changes its sign; the s.u. of 0.0016 is a size and stays as it is.
  EXPECT_EQ(item(cif_of(refined), "_pd_calib_2theta_offset"), "-0.0486(16)");

  // Refined to a negative zero: a positive offset.
  const SampleRun negative(problem_of(test_file("golden/monoclinic_c_zero/MONOC.KVI")));
  ASSERT_LT(negative.solution->refinement.zero_shift, 0.0f);
  EXPECT_EQ(item(cif_of(negative), "_pd_calib_2theta_offset"), "0.0296(14)");

  // Applied but not refined (ICORR 0, a starting zero of 0.05): no s.u.
  const std::string applied =
      "APPLIED ZERO\r\n"
      "    0    9   1.54056   0.00000   0.05000\r\n"
      "    1             1   1   1   27.4134\r\n"
      "    2             2   0   0   31.7527\r\n";
  // The 0.05000 on the control card is the starting zero. It is subtracted from the angles though
  // nothing refines it, so the offset is not 0 but has no parentheses either.
  const SampleRun fixed(problem_of(applied));
  EXPECT_EQ(item(cif_of(fixed), "_pd_calib_2theta_offset"), "-0.05");
  // No zero at all.
  const SampleRun none(problem_of(test_file("golden/rhombohedral_plain/RHOMB.KVI")));
  // Negating a floating-point 0 gives a negative zero, so the expected text also rules out "-0".
  EXPECT_EQ(item(cif_of(none), "_pd_calib_2theta_offset"), "0");
}

// The cards stand with the larger angle first, so the limits must come from a comparison of the
// angles and not from the first and last card.
TEST(CifWriter, ThetaIsHalfTheCorrectedAngle) {
  const std::string two =
      "THETA\r\n"
      "    0    9   1.54056   0.00000   0.05000\r\n"
      "    1             2   0   0   31.7527\r\n"
      "    2             1   1   1   27.4134\r\n";
  const std::string cif = cif_of(SampleRun(problem_of(two)));
  EXPECT_EQ(item(cif, "_cell_measurement_theta_min"), "13.6817");   // (27.4134 − 0.05)/2
  EXPECT_EQ(item(cif, "_cell_measurement_theta_max"), "15.85135");  // (31.7527 − 0.05)/2
  EXPECT_EQ(item(cif, "_cell_measurement_reflns_used"), "2");
}

// A fixed parameter is a bare number, a refined one carries its s.u., and one tied to another
// repeats the value and s.u. of the one that governs it. The three lattices tie different
// parameters.
TEST(CifWriter, FixedValuesHaveNoSuAndTiedOnesTheirGovernors) {
  const std::string cubic = cif_of(SampleRun(problem_of(test_file("../examples/CUBIC.KVI"))));
  // Only a is free in a cubic cell, so b and c must show the same text as a, s.u. included.
  for (const char* edge : {"_cell_length_a", "_cell_length_b", "_cell_length_c"})
    EXPECT_EQ(item(cubic, edge), "5.64014(10)") << edge;
  for (const char* angle :
       {"_cell_angle_alpha", "_cell_angle_gamma", "_cell_reciprocal_angle_beta"})
    EXPECT_EQ(item(cubic, angle), "90") << angle;
  // σ(V) = 3a²σ(a): 3 · 5.64014² · 0.000104 = 0.0099
  EXPECT_EQ(item(cubic, "_cell_volume"), "179.419(10)");

  // In the hexagonal cell b follows a while c is refined by itself, so the first two agree and the
  // third differs.
  const std::string hexagonal =
      cif_of(SampleRun(problem_of(test_file("golden/hexagonal_zero/HEXA.KVI"))));
  EXPECT_EQ(item(hexagonal, "_cell_length_b"), item(hexagonal, "_cell_length_a"));
  EXPECT_NE(item(hexagonal, "_cell_length_c"), item(hexagonal, "_cell_length_a"));
  EXPECT_EQ(item(hexagonal, "_cell_angle_gamma"), "120");
  // The reciprocal angle is 180 − 120 = 60, fixed like the direct one and so without an s.u.
  EXPECT_EQ(item(hexagonal, "_cell_reciprocal_angle_gamma"), "60");
  EXPECT_EQ(item(hexagonal, "_space_group_crystal_system"), "hexagonal");

  // Here the angle is itself refined: alpha has an s.u. and gamma, tied to it, repeats it. The
  // crystal system is still given as trigonal.
  const std::string rhombohedral =
      cif_of(SampleRun(problem_of(test_file("golden/rhombohedral_plain/RHOMB.KVI"))));
  EXPECT_EQ(item(rhombohedral, "_cell_angle_alpha"), "55.2788(5)");
  EXPECT_EQ(item(rhombohedral, "_cell_angle_gamma"), "55.2788(5)");
  EXPECT_EQ(item(rhombohedral, "_space_group_crystal_system"), "trigonal");
}

// One reflection for one free parameter leaves 1 − 1 = 0 degrees of freedom, so there is no
// scatter to estimate an s.u. from. The cell must still be written, with bare values.
TEST(CifWriter, NoSuWithoutDegreesOfFreedom) {
  const std::string one =
      "ONE REFLECTION\r\n"
      "    0    9   1.54056   0.00000   0.00000\r\n"
      "    1             2   0   0   31.7527\r\n";
  const SampleRun run(problem_of(one));
  ASSERT_EQ(run.solution->table.fit.degrees_of_freedom, 0);
  const std::string cif = cif_of(run);
  // The search for a parenthesis is confined to the cell items, from the first edge up to the
  // measurement items, because s.u.s of observed angles may stand elsewhere in the CIF.
  const std::size_t begin = cif.find("_cell_length_a");
  const std::string cell = cif.substr(begin, cif.find("_cell_measurement") - begin);
  EXPECT_EQ(cell.find('('), std::string::npos) << cell;
  // 2λ/(2 sin θ) = 5.6314794…, to seven significant digits.
  EXPECT_EQ(item(cif, "_cell_length_a"), "5.631479");
  EXPECT_EQ(item(cif, "_cell_angle_beta"), "90");
}

// One run is written under two rules. With σ(a) = 0.000104 the rule of 9 keeps one digit, 1, and
// rounds a to four decimals; the rule of 29 keeps two, 10, and so five decimals.
TEST(CifWriter, SuRuleIsTheCallers) {
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")));
  EXPECT_EQ(item(cif_of(run, notation::SuRule::rule_of_9), "_cell_length_a"), "5.6401(1)");
  EXPECT_EQ(item(cif_of(run, notation::SuRule::rule_of_29), "_cell_length_a"), "5.64014(10)");
}

TEST(CifWriter, WavelengthAndItsSu) {
  const std::string with_esd =
      cif_of(SampleRun(problem_of(test_file("golden/monoclinic_a_wavelength_esd/MONOA.KVI"))));
  EXPECT_EQ(item(with_esd, "_diffrn_radiation_wavelength"), "1.54056(10)");

  // Cards with their own wavelength: a loop of ids, and each peak naming its own.
  const std::string own =
      cif_of(SampleRun(problem_of(test_file("golden/cubic_own_wavelengths/CUBIC.KVI"))));
  // In a loop the name is followed by a line break, so item() finds no single value.
  EXPECT_EQ(item(own, "_diffrn_radiation_wavelength"), "<none>");
  EXPECT_NE(own.find("loop_\n_diffrn_radiation_wavelength_id\n_diffrn_radiation_wavelength\n"
                     " 1  1.54056\n 2  1.54439\n"),
            std::string::npos)
      << own;
  // The two d-spacings nearly agree only because each angle is taken with its own wavelength:
  // 38.288 with 1.54056 would give about 2.349.
  EXPECT_NE(own.find("_pd_peak_wavelength_id\n  1   38.188(10)  2.3547158  1\n"
                     "  2   38.288(10)  2.3546822  2\n"),
            std::string::npos)
      << own;
}

// The peak loop holds what was observed, the reflection loop what the cell gives. For 1 1 1 the
// observed d is 3.2564483 and the calculated one 5.640136/√3 = 3.256334. The peak id joins the two
// loops.
TEST(CifWriter, ReflectionLoops) {
  const std::string cif = cif_of(SampleRun(problem_of(test_file("../examples/CUBIC.KVI"))));
  EXPECT_NE(cif.find("loop_\n_pd_peak_id\n_pd_peak_2theta_centroid\n_pd_peak_d_spacing\n"
                     "  1   27.41(10)  3.2564483\n"),
            std::string::npos)
      << cif;
  EXPECT_NE(cif.find("loop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n_pd_refln_peak_id\n"
                     "_refln_d_spacing\n 1  1  1   1   3.256334\n"),
            std::string::npos)
      << cif;
  // The text ends with the last of the twelve reflections; its d is 5.640136/√(16 + 16 + 4) =
  // 0.9400227.
  EXPECT_TRUE(cif.ends_with(" 4  4  2  12  0.9400227\n")) << cif;
}

// The title in a text field, intact whatever it holds.
TEST(CifWriter, TitleInATextField) {
  const std::string monoclinic = test_file("golden/monoclinic_c_zero/MONOC.KVI");
  const struct {
    std::string title;
    // A line that starts with a semicolon closes a text field, so a title that starts with one is
    // pushed in by a blank.
    std::string field;  // between "_pd_spec_description\n;\n" and "\n;\n"
    // True when the field holds characters outside ASCII, which CIF 1.1 does not allow; the file
    // must then declare itself CIF 2.0.
    bool cif2;
  } cases[] = {
      {R"(It's "quoted" # not a comment)", R"(It's "quoted" # not a comment)", false},
      {";A SEMICOLON FIRST; AND MORE", " ;A SEMICOLON FIRST; AND MORE", false},
      {"data_other _cell_length_a 1", "data_other _cell_length_a 1", false},
      {"  LEADING BLANKS KEPT, TRAILING ONES DROPPED    ",
       "  LEADING BLANKS KEPT, TRAILING ONES DROPPED", false},
      {"", "", false},
      {"\x9a"
       "ber K\x94rper \xe1",
       "Über Körper ß", true},                   // code page 437
      {"Über Körper ß", "Über Körper ß", true},  // UTF-8 already
      // A control character becomes the PC's symbol for it: a lone CR would end the line.
      {"A\x01"
       "B\r;C\x7f"
       "D\tE",
       "A☺B♪;C⌂D\tE", true},
  };
  for (const auto& c : cases) {
    const std::string cif = cif_of(SampleRun(problem_of(with_title(monoclinic, c.title))));
    // Both delimiters are part of the search, so text left over before or after the title fails
    // too. In the case with the lone CR, the semicolon behind it would close the field early if
    // the CR were kept.
    EXPECT_NE(cif.find("\n_pd_spec_description\n;\n" + c.field + "\n;\n"), std::string::npos)
        << c.title << "\n"
        << cif.substr(0, 300);
    EXPECT_TRUE(cif.starts_with(c.cif2 ? "#\\#CIF_2.0\n" : "#\\#CIF_1.1\n")) << c.title;
  }
}

// The format code must be the very first characters of the file. The block name has lost its
// directory, and its blank has become an underscore.
TEST(CifWriter, Header) {
  const SampleRun run(problem_of(test_file("../examples/CUBIC.KVI")), "runs/NaCl 2");
  EXPECT_TRUE(cif_of(run).starts_with(
      "#\\#CIF_1.1\n# written by latfit 1.1.0 from TEST.KVI\ndata_NaCl_2\n\n"
      "_computing_cell_refinement      'latfit 1.1.0'\n"))
      << cif_of(run);
}

// Two things withhold a CIF: a run that stopped, and a figure that is not finite in a run that
// ended normally. The reason is empty when writing is allowed.
TEST(MayWriteCif, OnlyANormalEndWithFiniteFigures) {
  const SampleRun normal(problem_of(test_file("../examples/CUBIC.KVI")));
  EXPECT_TRUE(verdict_of(normal).allowed);
  EXPECT_EQ(verdict_of(normal).reason, "");

  const SampleRun stopped(problem_of(test_file("golden/abort_too_few_reflections/FEW.KVI")));
  const cif::CifVerdict no = verdict_of(stopped);
  EXPECT_FALSE(no.allowed);
  EXPECT_EQ(no.reason,
            "the run stopped: " + std::string(lattice::describe(stopped.solution->stop)));

  // A card indexed 0 0 0 has an infinite d-spacing; the rest of the run is finite.
  const std::string monoclinic = test_file("golden/monoclinic_c_zero/MONOC.KVI");
  const SampleRun origin(problem_of(monoclinic + "   99             0   0   0   20.0000\r\n"));
  ASSERT_EQ(origin.solution->stop, lattice::Stop::none);
  EXPECT_EQ(verdict_of(origin).reason, "figures that are not finite: _refln_d_spacing");

  lattice::Problem nan_angle = problem_of(monoclinic);
  // The NaN is put straight into the problem, past the card reader, and spreads from this one
  // angle through the fit to the cell.
  nan_angle.reflection_storage[2].two_theta_obs = std::nanf("");
  const SampleRun nan_run(nan_angle);
  // The solver does not stop on a NaN, so the verdict has to find it in the figures themselves.
  ASSERT_EQ(nan_run.solution->stop, lattice::Stop::none);
  const cif::CifVerdict nan_verdict = verdict_of(nan_run);
  EXPECT_FALSE(nan_verdict.allowed);
  // The blank after the name keeps a longer item name from passing for the first one listed.
  EXPECT_TRUE(nan_verdict.reason.starts_with("figures that are not finite: _cell_length_a "))
      << nan_verdict.reason;
}

}  // namespace
}  // namespace latfit
