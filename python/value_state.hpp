// The bytes a Problem pickles to: every member in a fixed order, floats by their bits, padding
// never. A round trip gives the same values bit for bit, and two problems are equal exactly
// when their bytes are, so the bytes also serve as the values' equality.
//
// The bytes are for the same build of the module on the same kind of machine (a process or a
// cluster worker of one installation): native byte order, no promise across versions.
#pragma once

#include <string>
#include <string_view>

#include "lattice/problem.hpp"

namespace latfit::python {

std::string problem_state(const lattice::Problem& problem);
// Throws std::invalid_argument for bytes that no problem_state gave.
lattice::Problem problem_from_state(std::string_view state);

}  // namespace latfit::python
