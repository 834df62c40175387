/*
 * Describes each instrument term by name, unit and axis in one constant table, and finds a term
 * from its typed name.
 */
#include "measured/instrument_term.hpp"

#include "measured/text_match.hpp"

namespace latfit::measured {

namespace {

struct TermInfo {
  std::string_view name;
  std::string_view unit;
  Axis axis;
};

// Entries follow the order of the Term enumerators: info casts a term to a position and parse_term
// casts a position back.
constexpr std::array<TermInfo, kTermCount> kTerms = {{
    {"zero", "deg", Axis::two_theta},
    {"displacement", "mm", Axis::two_theta},
    {"transparency", "rad", Axis::two_theta},
    {"q-correction", "1", Axis::two_theta},
    {"energy-zero", "keV", Axis::energy},
    {"tzero", "us", Axis::tof},
    {"difa", "us/A^2", Axis::tof},
    {"detector-angle", "deg", Axis::energy},
    {"wavelength", "A", Axis::two_theta},
    {"difc", "us/A", Axis::tof},
}};

const TermInfo& info(Term term) {
  return kTerms[static_cast<std::size_t>(term)];
}

}  // namespace

std::string_view term_name(Term term) {
  return info(term).name;
}
std::string_view term_unit(Term term) {
  return info(term).unit;
}
Axis term_axis(Term term) {
  return info(term).axis;
}

// At fixed angles a wavelength 0.1 % longer makes each d 0.1 % longer, just as a larger cell
// would.
bool scales_with_cell(Term term) {
  return term == Term::detector_angle || term == Term::wavelength || term == Term::difc;
}

std::optional<Term> parse_term(std::string_view name) {
  for (std::size_t t = 0; t < kTermCount; ++t)
    if (equal_ignoring_case(kTerms[t].name, name)) return static_cast<Term>(t);
  return std::nullopt;
}

}  // namespace latfit::measured
