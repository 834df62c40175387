// The screen channel's line for a note of a checked function.
#pragma once

#include <string>

#include "numeric/checked.hpp"

namespace latfit::listing {

// " SQRT ERROR: ARGUMENT -1.000000E+00 IS NEGATIVE, RESULT SET TO UNDEFINED (what,
// REFLECTION 5)" and CR LF.
std::string note_line(const numeric::Note& note);

}  // namespace latfit::listing
