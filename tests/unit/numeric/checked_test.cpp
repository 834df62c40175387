// The checked functions: a stated result for a bad argument, and a note of it.
#include "numeric/checked.hpp"

#include <gtest/gtest.h>

#include <cmath>  // for sqrt, asin, acos, isnan, signbit
#include <limits>

namespace latfit::numeric {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// The largest finite argument must pass unnoted, while infinity keeps its value but is noted.
constexpr float kMax = std::numeric_limits<float>::max();

using Checked = float (*)(float, Notes&, std::string_view, std::int32_t);

struct Case {
  CheckedFunction function;
  float x;
  float want;  // NaN: undefined
  bool noted;
};

// The null return is reached by a value that has no case here. The table test calls the pointer
// without checking it, so a new enumerator needs its case before it gets a row.
Checked checked(CheckedFunction f) {
  switch (f) {
    case CheckedFunction::square_root:
      return checked_sqrt;
    case CheckedFunction::arcsine:
      return checked_asin;
    case CheckedFunction::arc_cosine:
      return checked_acos;
  }
  return nullptr;
}

TEST(Checked, ResultsAndNotes) {
  using enum CheckedFunction;
  // The library's value in double, rounded once to float. Results are compared without tolerance,
  // so an argument inside the domain must give exactly this float.
  const auto asin_of = [](float x) {
    return static_cast<float>(std::asin(static_cast<double>(x)));
  };
  const auto acos_of = [](float x) {
    return static_cast<float>(std::acos(static_cast<double>(x)));
  };
  // Outside the domain the arcsine and arc cosine take their value at the nearer end: 1.5 gives
  // acos(1) = 0, and -1.5 gives π. 1.0000001f is the first float above 1, so even the smallest
  // overstep is noted.
  const Case cases[] = {
      {square_root, 0.0f, 0.0f, false},
      {square_root, 4.0f, 2.0f, false},
      {square_root, kMax, std::sqrt(kMax), false},
      {square_root, -1.0f, kNaN, true},
      {square_root, -kInf, kNaN, true},
      {square_root, kNaN, kNaN, true},
      {square_root, kInf, kInf, true},
      {arcsine, 0.5f, asin_of(0.5f), false},
      {arcsine, 1.0f, asin_of(1.0f), false},
      {arcsine, -1.0f, asin_of(-1.0f), false},
      {arcsine, 1.0000001f, 1.57079633f, true},
      {arcsine, -2.0f, -1.57079633f, true},
      {arcsine, kInf, 1.57079633f, true},
      {arcsine, kNaN, kNaN, true},
      {arc_cosine, 0.5f, acos_of(0.5f), false},
      {arc_cosine, -1.0f, acos_of(-1.0f), false},
      {arc_cosine, 1.5f, 0.0f, true},
      {arc_cosine, -1.5f, 3.14159265f, true},
      {arc_cosine, kNaN, kNaN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.function) << " of " << c.x);
    Notes notes;
    const float got = checked(c.function)(c.x, notes, "what", 7);
    // NaN equals nothing, itself included, so it needs its own check here and for the noted
    // argument below.
    if (std::isnan(c.want)) {
      EXPECT_TRUE(std::isnan(got)) << got;
    } else {
      EXPECT_EQ(got, c.want);
    }
    // Fatal on failure, because notes[0] is read next and must exist.
    ASSERT_EQ(notes.size(), c.noted ? 1u : 0u);
    if (!c.noted) continue;
    EXPECT_EQ(notes[0].function, c.function);
    if (std::isnan(c.x)) {
      EXPECT_TRUE(std::isnan(notes[0].argument));
    } else {
      EXPECT_EQ(notes[0].argument, c.x);
    }
    EXPECT_EQ(notes[0].what, "what");
    EXPECT_EQ(notes[0].reflection, 7);
  }
}

// Negative zero is not less than zero, so it is in the domain and keeps its sign. The equality
// would pass for either zero; signbit tells them apart.
TEST(Checked, SquareRootOfNegativeZeroIsNotNoted) {
  Notes notes;
  const float got = checked_sqrt(-0.0f, notes, "x");
  EXPECT_EQ(got, 0.0f);
  EXPECT_TRUE(std::signbit(got));
  EXPECT_TRUE(notes.empty());
}

// The caller's list is added to, not cleared: the note already there stays first.
TEST(Checked, NotesAreAppendedInOrder) {
  Notes notes = {{CheckedFunction::arcsine, 3.0f, "earlier", 0}};
  checked_sqrt(-2.0f, notes, "Q-OBS FOR D-OBS", 4);
  checked_acos(2.0f, notes, "cell angle 12");
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].what, "earlier");
  EXPECT_EQ(notes[1].function, CheckedFunction::square_root);
  EXPECT_EQ(notes[1].argument, -2.0f);
  EXPECT_EQ(notes[1].what, "Q-OBS FOR D-OBS");
  EXPECT_EQ(notes[1].reflection, 4);
  EXPECT_EQ(notes[2].function, CheckedFunction::arc_cosine);
  EXPECT_EQ(notes[2].what, "cell angle 12");
  EXPECT_EQ(notes[2].reflection, 0);  // none by default
}

}  // namespace
}  // namespace latfit::numeric
