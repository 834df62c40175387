// A problem built from columns of values under the rules a card deck follows: a reflection
// without a positive 2θ is left out, an e.s.d. that is not positive is 0.1°, a wavelength that
// is not positive is the control card's, and the first kReflectionCapacity are kept. What no
// card can hold (columns of different lengths, a value that is not finite, a title longer than
// a card) throws std::invalid_argument.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "lattice/problem.hpp"

namespace latfit::python {

// One value per reflection in each column; `sigma` and `wavelength` may be empty (0.1° and
// the control card's wavelength for every reflection).
struct ReflectionColumns {
  std::span<const float> h, k, l, two_theta;
  std::span<const float> sigma;
  std::span<const float> wavelength;
};

struct ProblemFromColumns {
  lattice::Problem problem;
  // Positions in the columns of the reflections left out for their 2θ.
  std::vector<std::size_t> without_angle;
};

// `settings.ISYM` must name a crystal system; `title` is at most one card of bytes.
ProblemFromColumns problem_from_columns(std::string_view title, const lattice::Settings& settings,
                                        const ReflectionColumns& columns);

}  // namespace latfit::python
