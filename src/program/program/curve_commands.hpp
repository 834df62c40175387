// `latfit strain` and `latfit eos`: the table read, the fits made, the outputs written. The
// status: 0, 1 when the table cannot be read or a fit cannot be made (the message says which
// row), 2 for a usage error, 255 for an output that cannot be written.
#pragma once

#include "program/curve_options.hpp"
#include "program/environment.hpp"

namespace latfit::program {

int run_strain(const CurveOptions& options, Environment& environment);
int run_eos(const CurveOptions& options, Environment& environment);

}  // namespace latfit::program
