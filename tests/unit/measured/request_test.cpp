// Requests the problem cannot give are usage errors that say why.
#include <gtest/gtest.h>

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

TEST(Request, UsageErrorsSayWhy) {
  struct Case {
    const char* what;
    void (*change)(PeakProblem&, Request&);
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
         p.axis = Axis::tof;
         p.difc = 10000.0;
         r.refine = {Term::difc};
       },
       "'difc' needs an internal standard"},
      {"a standard without lines of its phase",
       [](PeakProblem&, Request& r) {
         r.refine = {Term::wavelength};
         r.standard = named_standard("si-640c");
       },
       "needs lines of the standard's phase"},
      {"standard lines without a standard",
       [](PeakProblem& p, Request&) { p.peaks[0].phase = Phase::standard; },
       "need the standard's cell"},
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
         p.system = 1;
         r.refine = {Term::zero};
       },
       "too few lines: 6 in the fit for 7 parameters"},
      {"an unknown system", [](PeakProblem& p, Request&) { p.system = 10; }, "not one of 1..9"},
  };
  for (const Case& c : cases) {
    PeakProblem p = cubic_problem();
    Request r;
    c.change(p, r);
    const Result result = refine(p, r);
    ASSERT_TRUE(result.usage_error) << c.what;
    EXPECT_EQ(result.stop, StopReason::usage_error);
    EXPECT_NE(result.usage_error->find(c.message_part), std::string::npos)
        << c.what << ": " << *result.usage_error;
  }
  EXPECT_FALSE(validate(cubic_problem(), Request{}));
}

TEST(Request, NamesParseCaseInsensitively) {
  EXPECT_EQ(parse_term("Q-Correction"), Term::q_correction);
  EXPECT_EQ(parse_term("detector-angle"), Term::detector_angle);
  EXPECT_FALSE(parse_term("q_correction"));
  EXPECT_EQ(parse_su_scale("at-least-one"), SuScale::at_least_one);
  EXPECT_FALSE(parse_su_scale("always"));
  EXPECT_EQ(parse_axis("TOF"), Axis::tof);
  EXPECT_TRUE(named_standard("SI-640C"));
  EXPECT_FALSE(named_standard("si-640d"));
}

}  // namespace
}  // namespace latfit::measured
