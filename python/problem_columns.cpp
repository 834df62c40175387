/*
 * Checks a title, settings and columns of floats, then fills a lattice::Problem from them one
 * reflection at a time. The checks all run before the first reflection is stored and fail by
 * throwing std::invalid_argument, so a caller gets a whole problem or none. The length of
 * two_theta is the measure for the other columns, and the filling loop relies on that when it
 * indexes them.
 */
#include "problem_columns.hpp"

#include <cmath>  // for isfinite, isnan
#include <limits>
#include <stdexcept>
#include <string>

#include "lattice/crystal_system.hpp"

namespace latfit::python {

namespace {

[[noreturn]] void fail(const std::string& message) {
  throw std::invalid_argument(message);
}

// Only for a value already known not to be finite: whatever is not NaN is reported as infinite.
const char* not_finite(float value) {
  return std::isnan(value) ? " is NaN" : " is infinite";
}

void check_finite(float value, const char* name) {
  if (!std::isfinite(value)) fail(name + std::string(not_finite(value)));
}

// The length is tested first, then the values; the first bad one is named by its position, as in
// "h[3] is NaN".
void check_column(std::span<const float> column, std::size_t length, const char* name) {
  if (column.size() != length)
    fail(std::string(name) + " has " + std::to_string(column.size()) + " values, two_theta " +
         std::to_string(length));
  for (std::size_t i = 0; i < column.size(); ++i)
    if (!std::isfinite(column[i]))
      fail(std::string(name) + "[" + std::to_string(i) + "]" + not_finite(column[i]));
}

// The title card's 80 columns, blank beyond the text as the card reader leaves them.
void set_title(lattice::Problem& problem, std::string_view title) {
  if (title.size() > problem.title.size())
    fail("the title has " + std::to_string(title.size()) + " bytes, a card " +
         std::to_string(problem.title.size()));
  // A card ends at CR LF, and a line that begins with 0x1A ends the file.
  if (title.find("\r\n") != std::string_view::npos || (!title.empty() && title[0] == '\x1a'))
    fail("the title holds a line end or an end-of-file mark");
  // Blanks go in first, because copy writes only the bytes the text has.
  problem.title.fill(' ');
  title.copy(problem.title.data(), title.size());
}

}  // namespace

ProblemFromColumns problem_from_columns(std::string_view title, const lattice::Settings& settings,
                                        const ReflectionColumns& columns) {
  if (lattice::crystal_system(settings.ISYM) == nullptr)
    fail("ISYM " + std::to_string(settings.ISYM) + " is not a crystal system (1 to 9)");
  check_finite(settings.wavelength, "the wavelength");
  check_finite(settings.wavelength_sigma, "the wavelength's e.s.d.");
  check_finite(settings.zero_shift, "the zero");
  const std::size_t n = columns.two_theta.size();
  check_column(columns.h, n, "h");
  check_column(columns.k, n, "k");
  check_column(columns.l, n, "l");
  check_column(columns.two_theta, n, "two_theta");
  if (!columns.sigma.empty()) check_column(columns.sigma, n, "sigma");
  if (!columns.wavelength.empty()) check_column(columns.wavelength, n, "wavelengths");

  ProblemFromColumns out;
  lattice::Problem& problem = out.problem;
  set_title(problem, title);
  problem.settings = settings;
  // Asked for once the settings are in place, and shared by the reflections without a wavelength
  // of their own.
  const float control_q_factor = problem.q_factor();
  // The card reader's rules, card by card (lattice/data_file.cpp).
  for (std::size_t i = 0; i < n; ++i) {
    const float two_theta = columns.two_theta[i];
    if (two_theta <= 0.0f) {
      out.without_angle.push_back(i);
      continue;
    }
    // Stops at the largest int32 instead of overflowing.
    if (problem.cards_with_angle < std::numeric_limits<std::int32_t>::max())
      ++problem.cards_with_angle;
    // The card has been counted but finds no room, so the count can exceed reflection_count, which
    // never passes the capacity.
    if (problem.cards_with_angle > lattice::kReflectionCapacity) continue;
    lattice::Reflection& r =
        problem.reflection_storage[static_cast<std::size_t>(problem.reflection_count++)];
    r.hkl = {columns.h[i], columns.k[i], columns.l[i]};
    r.two_theta_obs = two_theta;
    const float sigma = columns.sigma.empty() ? 0.0f : columns.sigma[i];
    r.sigma_two_theta = sigma > 0.0f ? sigma : 0.1f;
    const float lambda = columns.wavelength.empty() ? 0.0f : columns.wavelength[i];
    // A reflection's own wavelength of 2 gives 4 / (2 * 2) = 1.
    r.q_factor = lambda > 0.0f ? 4.0f / (lambda * lambda) : control_q_factor;
  }
  return out;
}

}  // namespace latfit::python
