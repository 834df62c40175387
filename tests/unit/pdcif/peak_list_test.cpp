// The pdCIF peak list on the fixtures of this folder: the peaks, wavelengths, indices, cell
// and conditions a file holds, taken from the blocks that hold them, and each fault with its
// line and field.
#include "pdcif/peak_list.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/cif_errors.hpp"
#include "../support/test_files.hpp"

namespace latfit::pdcif {
namespace {

// The bare file name, not the path, goes in as the second argument. That argument heads an error's
// text, as in "two.cif: no data_c block" below, so the texts do not depend on where the fixtures
// lie.
PeakListReading read_fixture(const std::string& name) {
  return read_peak_list_text(fixtures::test_file("unit/pdcif/fixtures/" + name), name);
}

// EXPECT is used because an ASSERT macro returns without a value and so needs a void function. A
// failed reading is reported with its error, whose text is evaluated only then, and an empty list
// goes back; callers therefore assert the size of a vector before they index it.
PeakList valid(const std::string& name) {
  PeakListReading reading = read_fixture(name);
  EXPECT_FALSE(reading.error) << reading.error->text();
  return reading.peak_list ? *reading.peak_list : PeakList{};
}

// Compares exactly, so the reader must yield the same double as the literal. A su of nullopt
// demands that there is none, which is not the same as zero. ASSERT_TRUE guards the dereferences
// after it but leaves only this helper: the calling test goes on.
void expect_number(const std::optional<Number>& n, double value, std::optional<double> su,
                   const char* what) {
  ASSERT_TRUE(n) << what;
  EXPECT_EQ(n->value, value) << what;
  EXPECT_EQ(n->su, su) << what;
}

TEST(PeakList, PeaksWithWavelengthsIndicesCellAndConditions) {
  const PeakList list = valid("two_wavelengths.cif");
  EXPECT_EQ(list.block, "quartz_300K");
  EXPECT_EQ(list.two_theta_name, "_pd_peak_2theta_centroid");
  ASSERT_EQ(list.wavelengths.size(), 2u);
  EXPECT_EQ(list.wavelengths[1].id, "Ka2");
  expect_number(list.wavelengths[1].wavelength, 1.544390, 0.000002, "Ka2");
  EXPECT_EQ(list.wavelengths[1].weight, 0.5);

  ASSERT_EQ(list.peaks.size(), 4u);
  const Peak& p2 = list.peaks[1];
  EXPECT_EQ(p2.id, "p2");
  // A line of the fixture file, so adding or removing lines above the peak there changes it.
  EXPECT_EQ(p2.line, 28u);
  expect_number(p2.two_theta, 26.639, 0.003, "2θ of p2");
  expect_number(p2.d_spacing, 3.3435, 0.0004, "d of p2");
  expect_number(p2.wavelength, 1.540562, 0.000002, "λ of p2");
  // An overlap: two reflections of one peak.
  EXPECT_EQ(p2.indices, (std::vector<std::array<int, 3>>{{1, 0, 1}, {0, 1, 1}}));
  EXPECT_FALSE(list.peaks[0].d_spacing);
  EXPECT_EQ(list.peaks[2].wavelength_id, "Ka2");
  expect_number(list.peaks[2].wavelength, 1.544390, 0.000002, "λ of p3");
  // Of two wavelengths, a peak that names none has none.
  EXPECT_FALSE(list.peaks[3].wavelength);
  EXPECT_TRUE(list.peaks[3].indices.empty());

  // The cell holds the lengths a, b, c and then the angles, so index 5 is γ.
  expect_number(list.cell[0], 4.9134, 0.0002, "a");
  expect_number(list.cell[2], 5.4052, 0.0003, "c");
  expect_number(list.cell[5], 120.0, std::nullopt, "γ");
  EXPECT_EQ(list.space_group, "P 32 2 1");  // _alt before the older name
  EXPECT_EQ(list.space_group_number, 154);
  EXPECT_EQ(list.crystal_system, "trigonal");
  expect_number(list.two_theta_offset, -0.012, 0.003, "offset");
  expect_number(list.temperature, 295.0, 2.0, "T");
  // 1 GPa is 1e6 kPa. The expected value is written as a division because the comparison is exact,
  // and multiplying by 1e-6 could differ in the last bit.
  expect_number(list.pressure, 101.325 / 1e6, std::nullopt, "p in GPa");
}

TEST(PeakList, PartsFromTheBlocksThatHoldThem) {
  // The phase's block gives the cell, the group and the indices; the pattern's the peaks.
  const PeakList split = valid("split_blocks.cif");
  EXPECT_EQ(split.block, "pattern");
  EXPECT_EQ(split.two_theta_name, "_pd_peak_2theta_maximum");
  ASSERT_EQ(split.peaks.size(), 2u);
  EXPECT_EQ(split.peaks[1].indices, (std::vector<std::array<int, 3>>{{2, 2, 0}}));
  expect_number(split.peaks[1].wavelength, 0.7093, std::nullopt, "the only λ");
  expect_number(split.cell[0], 5.431, 0.001, "a");
  EXPECT_EQ(split.space_group, "F d -3 m");
  EXPECT_EQ(split.space_group_number, 227);
  // The su counts in the last digit of the mantissa and scales with the exponent: 2.5e6(1) kPa is
  // 2.5e6 ± 0.1e6 kPa, which is 2.5 ± 0.1 GPa.
  expect_number(split.pressure, 2.5, 0.1, "2.5e6(1) kPa in GPa");

  // A category of one row written as items.
  const PeakList one = valid("one_peak_as_items.cif");
  ASSERT_EQ(one.peaks.size(), 1u);
  EXPECT_EQ(one.peaks[0].id, "only");
  EXPECT_EQ(one.peaks[0].line, 4u);
  expect_number(one.peaks[0].d_spacing, 2.5, 0.1, "d");
  // Parts that are absent come back as empty optionals or strings and are no fault: a d-spacing
  // alone is enough to place a peak.
  EXPECT_FALSE(one.peaks[0].two_theta);
  EXPECT_TRUE(one.two_theta_name.empty());
  EXPECT_FALSE(one.cell[0]);
  EXPECT_TRUE(one.space_group.empty());

  // The only wavelength, without an id, is the one a peak's id names.
  for (const Peak& peak : valid("only_wavelength_without_id.cif").peaks)
    expect_number(peak.wavelength, 1.54056, std::nullopt, "the only λ");

  // Of two blocks with peaks, the one named.
  const std::string two = fixtures::test_file("unit/pdcif/fixtures/two_peak_blocks.cif");
  // Block names match whatever their case: asked for as B, the block is found and reported as b.
  const PeakListReading b = read_peak_list_text(two, "two.cif", "B");
  ASSERT_TRUE(b.peak_list) << b.error->text();
  EXPECT_EQ(b.peak_list->block, "b");
  EXPECT_EQ(read_peak_list_text(two, "two.cif", "c").error->text(), "two.cif: no data_c block");
}

TEST(PeakList, EachFaultNamesItsLineAndField) {
  // The numbers are the line and the character column, not a count of fields: after the 14
  // characters of _cell_length_a and a space, the value starts at column 16. A fault of a whole
  // row has column 0, and one of the whole file has 0 for both.
  const fixtures::ExpectedCifError cases[] = {
      {"no_peaks.cif", 0, 0, "no data block holds a peak list"},
      {"two_peak_blocks.cif", 0, 0,
       "several data blocks hold peak lists (data_a data_b): name one"},
      {"peak_loop_without_position.cif", 5, 1,
       "the peak loop has neither _pd_peak_2theta_centroid nor _pd_peak_d_spacing"},
      {"peak_without_position.cif", 7, 0, "neither a 2θ nor a d-spacing"},
      {"peak_not_a_number.cif", 6, 3, "_pd_peak_2theta_centroid: '2O.5(1)' is not a number"},
      {"peak_angle_out_of_range.cif", 6, 3,
       "_pd_peak_2theta_centroid: '-3.5' is not between 0 and 180°"},
      {"duplicate_peak_id.cif", 7, 1, "_pd_peak_id: '1' is already the id of the peak on line 5"},
      {"unknown_wavelength_id.cif", 12, 8,
       "_pd_peak_wavelength_id: '3' names no _diffrn_radiation_wavelength_id"},
      {"wavelength_id_without_wavelengths.cif", 6, 8,
       "'1' names no _diffrn_radiation_wavelength_id"},
      {"duplicate_wavelength_id.cif", 6, 3, "'1' names a wavelength already on line 5"},
      {"reflection_of_no_peak.cif", 13, 7, "_pd_refln_peak_id: '7' is the id of no peak"},
      {"reflection_without_l.cif", 7, 5, "has no _refln_index_l"},
      {"index_not_integer.cif", 8, 3, "_refln_index_k: '0.5' is not an integer"},
      {"index_partly_unknown.cif", 8, 3,
       "_refln_index_k: unknown where the row's other indices are given"},
      {"cell_not_a_number.cif", 2, 16, "_cell_length_a: '5.43x' is not a number"},
      {"space_group_number_out_of_range.cif", 2, 24,
       "_space_group_IT_number: '231' is not an integer from -230 to 230"},
      {"syntax_error.cif", 2, 0, "not a whole number of rows"},
  };
  for (const auto& c : cases) {
    const auto reading = read_fixture(c.file);
    // A fault gives no list at all, even when it lies in a cell value and not in a peak.
    EXPECT_FALSE(reading.peak_list) << c.file;
    fixtures::expect_cif_error(reading.error, c);
  }
}

}  // namespace
}  // namespace latfit::pdcif
