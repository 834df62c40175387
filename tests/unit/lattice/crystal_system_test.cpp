// The crystal systems: which tensor elements are free, which follow from others.
#include "lattice/crystal_system.hpp"

#include <gtest/gtest.h>

#include <string>

#include "../support/synthetic.hpp"

namespace latfit::lattice {
namespace {

TEST(CrystalSystem, CodesOutsideOneToNineHaveNone) {
  for (const std::int32_t code : {0, 10, -3, -2147483647 - 1, 2147483647})
    EXPECT_EQ(crystal_system(code), nullptr) << code;
}

TEST(CrystalSystem, NamesAsTheReportsPrintThem) {
  const struct {
    std::int32_t ISYM;
    const char* name;
    const char* lower_name;
  } cases[] = {
      {1, "TRICLINIC   ", "triclinic"},    {2, "MONOCLINIC-C", "monoclinic-c"},
      {3, "MONOCLINIC-B", "monoclinic-b"}, {4, "MONOCLINIC-A", "monoclinic-a"},
      {5, "ORTHORHOMBIC", "orthorhombic"}, {6, "TETRAGONAL  ", "tetragonal"},
      {7, "HEXAGONAL   ", "hexagonal"},    {8, "RHOMBOHEDRAL", "rhombohedral"},
      {9, "CUBIC       ", "cubic"},
  };
  for (const auto& c : cases) {
    const CrystalSystem* system = crystal_system(c.ISYM);
    ASSERT_NE(system, nullptr) << c.ISYM;
    EXPECT_EQ(system->ISYM, c.ISYM);
    EXPECT_EQ(system->name, c.name);
    EXPECT_EQ(system->lower_name, c.lower_name);
  }
}

// Every reduced cell of its system satisfies the system's constraints, and the elements left
// free are as many as the system has.
TEST(CrystalSystem, ConstraintsHoldOnACellOfTheSystem) {
  for (const fixtures::SystemCase& sc : fixtures::kSystems) {
    SCOPED_TRACE("ISYM " + std::to_string(sc.ISYM));
    const CrystalSystem& system = *crystal_system(sc.ISYM);
    EXPECT_EQ(6 - system.constraint_count, sc.free_elements);
    for (const Constraint& c : system.constraints()) {
      ASSERT_GE(c.dependent, 0);
      ASSERT_LT(c.dependent, 6);
      const double dependent = sc.g[static_cast<std::size_t>(c.dependent)];
      if (c.governing == kFixedAtZero) {
        EXPECT_EQ(dependent, 0.0) << "element " << c.dependent;
      } else {
        // A dependent element never governs another, so one pass expands them all.
        EXPECT_FALSE(system.is_dependent(c.governing));
        EXPECT_EQ(dependent,
                  static_cast<double>(c.factor) * sc.g[static_cast<std::size_t>(c.governing)])
            << "element " << c.dependent;
      }
    }
    int dependents = 0;
    for (std::int32_t e = 0; e < 6; ++e) dependents += system.is_dependent(e) ? 1 : 0;
    EXPECT_EQ(dependents, system.constraint_count);
  }
}

TEST(CrystalSystem, TriclinicIsFreeAndCubicTiesEverything) {
  EXPECT_TRUE(crystal_system(1)->constraints().empty());
  const CrystalSystem& cubic = *crystal_system(9);
  for (std::int32_t e = 0; e < 6; ++e) EXPECT_EQ(cubic.is_dependent(e), e != 0) << e;
}

}  // namespace
}  // namespace latfit::lattice
