// The JSON of `latfit strain` and `latfit eos`: everything their tables hold, with the frame
// and the strain kind stated, each fit's rate at every row, and numbers in the shortest form
// that reads back to the same double (NaN and infinity as null).
#pragma once

#include <string>

#include "strain_tables/strain_report.hpp"

namespace latfit::strain_tables {

std::string strain_json(const StrainReport& report);
std::string eos_json(const EosReport& report);

}  // namespace latfit::strain_tables
