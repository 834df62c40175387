// A card deck's problem as a peak problem, for the measured-variable refinement in 2θ.
#pragma once

#include <utility>

#include "lattice/data_file.hpp"
#include "lattice/problem.hpp"
#include "measured/peak_problem.hpp"
#include "measured/request.hpp"

namespace latfit::measured {

// The cards' lines in 2θ, each with its wavelength as read (the control card's where the card
// has none) and its e.s.d. (0.1° where the card has none), numbered by their source lines;
// the control card's zero as the zero's start. The request follows ICORR: positive refines
// the zero, negative the Q correction, 0 neither. The cards' values are single precision
// as read; they are taken as they are. SWAVEL is the present refinement's widening and is
// not used here (refine the wavelength against a standard instead).
std::pair<PeakProblem, Request> from_cards(const lattice::Problem& cards,
                                           const lattice::CardLog& log);

}  // namespace latfit::measured
