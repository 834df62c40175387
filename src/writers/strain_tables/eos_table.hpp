// The CSV table of `latfit eos` (RFC 4180, CR LF, numbers in full digits): one row for each
// quantity (V, then the axes a, b, c on their cubes) and model fitted, with V0, K0, Kp (K′)
// and their s.u.s (empty for a held value), their correlations, χ², ν, the critical pressure,
// and on the 3rd-order Birch–Murnaghan's row the F-test against the 2nd order (F, its degrees
// of freedom and p value) when both were fitted. For an axis V0 is a₀³ and K0 that of the cube:
// its linear modulus is 3 K0.
#pragma once

#include <string>

#include "strain_tables/strain_report.hpp"

namespace latfit::strain_tables {

std::string eos_csv(const EosReport& report);

// The JSON name of a model: "bm2", "bm3", "vinet", "murnaghan", as --model takes them.
std::string_view model_key(eos::EosModel model);

}  // namespace latfit::strain_tables
