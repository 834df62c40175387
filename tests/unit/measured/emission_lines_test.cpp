/*
 * Looks up X-ray emission lines by name: spellings of one line that differ in case, separators or
 * the way alpha is written must give the same wavelength, and an element's plain Ka must equal the
 * mean of its Ka1 and Ka2.
 */
#include "measured/emission_lines.hpp"

#include <gtest/gtest.h>

namespace latfit::measured {
namespace {

TEST(EmissionLines, NamesMatchWithoutCaseSeparatorsOrTheGreekLetter) {
  // The literal with the UTF-8 alpha is split before its 1, since a hex escape would otherwise
  // take in the digit.
  for (const char* name : {"CuKa1", "Cu Ka1", "cu_kalpha1", "CUKA1",
                           "Cu-K\xCE\xB1"
                           "1",
                           "cu k alpha 1"}) {
    const auto line = find_emission_line(name);
    ASSERT_TRUE(line) << name;
    EXPECT_EQ(line->wavelength, 1.5405929) << name;
  }
  EXPECT_EQ(find_emission_line("cu ka2")->wavelength, 1.5444274);
  for (const char* unknown : {"CuKb1", "Cu", "Ka1", "CuKa3", ""})
    EXPECT_FALSE(find_emission_line(unknown)) << unknown;
}

TEST(EmissionLines, DoubletsAreTheTwoToOneMeanAndEveryEntryNamesItsSource) {
  for (const char* element : {"Cu", "Co", "Cr", "Fe", "Mo", "Ag"}) {
    const std::string e(element);
    const double ka1 = find_emission_line(e + "Ka1")->wavelength;
    const double ka2 = find_emission_line(e + "Ka2")->wavelength;
    EXPECT_LT(ka1, ka2) << e;
    EXPECT_DOUBLE_EQ(find_emission_line(e + "Ka")->wavelength, (2 * ka1 + ka2) / 3) << e;
  }
  for (const EmissionLine& line : emission_lines()) EXPECT_FALSE(line.source.empty()) << line.name;
}

}  // namespace
}  // namespace latfit::measured
