// Requests the problem cannot give are usage errors that say why.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "measured/refinement.hpp"
#include "synthetic_peaks.hpp"

namespace latfit::measured {
namespace {

using testing::peak;

PeakProblem cubic_problem() {
  PeakProblem p;
  p.system = 9;
  p.wavelength = 1.5405929;
  for (std::size_t i = 0; i < 6; ++i)
    p.peaks.push_back(peak({double(i + 1), 0, 0}, 10.0 * double(i + 1), 0.002, i + 3));
  return p;
}

// Each case changes one valid problem or its request, and refine must then return a usage error
// whose text contains the given part.
TEST(Request, UsageErrorsSayWhy) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas cannot capture; they work only on the two objects
    // handed to them.
    void (*change)(PeakProblem&, Request&);
    // Matched as a substring, so the message may say more around it.
    const char* message_part;
  };
  const Case cases[] = {
      {"displacement without a radius",
       [](PeakProblem&, Request& r) { r.refine = {Term::displacement}; },
       "needs the goniometer radius"},
      {"a term of another axis", [](PeakProblem&, Request& r) { r.refine = {Term::tzero}; },
       "'tzero' belongs to the tof axis"},
      {"wavelength without a standard",
       [](PeakProblem&, Request& r) { r.refine = {Term::wavelength}; },
       "needs an internal standard: it scales every d-spacing as the cell does"},
      {"difc without a standard",
       [](PeakProblem& p, Request& r) {
         // The axis and difc are set first, so that the missing standard is the only thing left to
         // refuse.
         p.axis = Axis::tof;
         p.difc = 10000.0;
         r.refine = {Term::difc};
       },
       "'difc' needs an internal standard"},
      {"a standard without lines of its phase",
       [](PeakProblem&, Request& r) {
         // The standard is supplied, yet no peak is marked as belonging to its phase.
         r.refine = {Term::wavelength};
         r.standard = named_standard("si-640c");
       },
       "needs lines of the standard's phase"},
      {"standard lines without a standard, even out of the fit",
       [](PeakProblem& p, Request&) {
         // With use off the line would not enter the fit, but it still has to be calculated, which
         // takes the standard's cell.
         p.peaks[1].phase = Phase::standard;
         p.peaks[1].use = false;
       },
       "line 4: lines of the standard's phase need the standard's cell"},
      {"a zero sigma", [](PeakProblem& p, Request&) { p.peaks[2].sigma = 0.0; },
       "line 5: sigma must be positive"},
      {"no wavelength", [](PeakProblem& p, Request&) { p.wavelength.reset(); },
       "line 3: no wavelength"},
      {"energy without a detector angle", [](PeakProblem& p, Request&) { p.axis = Axis::energy; },
       "need the detector angle"},
      {"an excluded line that is not there",
       [](PeakProblem&, Request& r) { r.excluded_lines = {99}; }, "line 99 cannot be excluded"},
      {"too few lines",
       [](PeakProblem& p, Request& r) {
         // A triclinic cell has six parameters and the zero makes seven, one more than the six
         // lines.
         p.system = 1;
         r.refine = {Term::zero};
       },
       "too few lines: 6 in the fit for 7 parameters"},
      {"an unknown system", [](PeakProblem& p, Request&) { p.system = 10; }, "not one of 1..9"},
  };
  for (const Case& c : cases) {
    // Built anew in each pass, so that no case inherits the change of the one before.
    PeakProblem p = cubic_problem();
    Request r;
    c.change(p, r);
    const Result result = refine(p, r);
    ASSERT_TRUE(result.usage_error) << c.what;
    EXPECT_EQ(result.stop, StopReason::usage_error);
    EXPECT_NE(result.usage_error->find(c.message_part), std::string::npos)
        << c.what << ": " << *result.usage_error;
  }
  // The untouched problem passes validation, so the refusals above come from the cases' own
  // changes.
  EXPECT_FALSE(validate(cubic_problem(), Request{}));
}

TEST(Request, NamesParseCaseInsensitively) {
  EXPECT_EQ(parse_term("Q-Correction"), Term::q_correction);
  EXPECT_EQ(parse_term("detector-angle"), Term::detector_angle);
  // Case is ignored but the separator is not: the name is spelled with a hyphen here, while the
  // JSON document uses the underscore.
  EXPECT_FALSE(parse_term("q_correction"));
  EXPECT_EQ(parse_su_scale("at-least-one"), SuScale::at_least_one);
  EXPECT_FALSE(parse_su_scale("always"));
  EXPECT_EQ(parse_axis("TOF"), Axis::tof);
  EXPECT_TRUE(named_standard("SI-640C"));
  EXPECT_FALSE(named_standard("si-640d"));
}

}  // namespace
}  // namespace latfit::measured

namespace latfit::measured {
namespace {

// A cell is given by its system's independent parameters or by all six. For system 3 the fourth
// number is beta, so 5, 6, 7, 101 becomes 5, 6, 7, 90, 101, 90.
TEST(Standard, CellCompletedByItsSystem) {
  struct Case {
    int system;
    std::vector<double> given;
    std::array<double, 6> cell;
  };
  for (const Case& c : {Case{9, {5.4311946}, {5.4311946, 5.4311946, 5.4311946, 90, 90, 90}},
                        Case{7, {4.76, 12.99}, {4.76, 4.76, 12.99, 90, 90, 120}},
                        Case{8, {5.43, 55.3}, {5.43, 5.43, 5.43, 55.3, 55.3, 55.3}},
                        Case{3, {5, 6, 7, 101}, {5, 6, 7, 90, 101, 90}},
                        Case{9, {5, 5, 5, 90, 90, 90}, {5, 5, 5, 90, 90, 90}}}) {
    const auto s = standard_from_cell(c.system, c.given);
    ASSERT_TRUE(s) << c.system;
    EXPECT_EQ(s->cell, c.cell) << c.system;
  }
  // Two numbers are neither the one a cubic cell needs nor the full six; a negative edge and a
  // system past 9 are refused too.
  EXPECT_FALSE(standard_from_cell(9, std::vector<double>{5, 6}));
  EXPECT_FALSE(standard_from_cell(9, std::vector<double>{-5}));
  EXPECT_FALSE(standard_from_cell(10, std::vector<double>{5}));
}

// The tensor's derivatives with respect to the cell, against central differences.
TEST(Standard, TensorDerivativesMatchCentralDifferences) {
  // In a triclinic cell no parameter is tied to another, so each of the six can be stepped alone.
  Standard s = *standard_from_cell(1, std::vector<double>{6.1, 7.3, 8.2, 95.3, 103.7, 88.4});
  const StandardTensor t = standard_tensor(s);
  for (std::size_t p = 0; p < 6; ++p) {
    Standard up = s, down = s;
    // The step is relative to the parameter as stored, so the angles move in degrees and their
    // derivatives are per degree.
    const double h = 1e-6 * s.cell[p];
    up.cell[p] += h;
    down.cell[p] -= h;
    const auto gu = standard_tensor(up).tensor, gd = standard_tensor(down).tensor;
    for (std::size_t e = 0; e < 6; ++e)
      EXPECT_NEAR(t.d_tensor_d_cell[p][e], (gu[e] - gd[e]) / (2 * h), 1e-8) << p << " " << e;
  }
  // Cubic: ∂/∂a moves all three edges, d(1/a²)/da = −2/a³.
  const StandardTensor si = standard_tensor(*named_standard("si-640c"));
  // With a = 5.4311946 each of the three diagonal derivatives is −2/160.2087 = −0.0124837.
  for (std::size_t e = 0; e < 3; ++e)
    EXPECT_NEAR(si.d_tensor_d_cell[0][e], -2.0 / std::pow(testing::kSiliconA, 3), 1e-15);
}

}  // namespace
}  // namespace latfit::measured
