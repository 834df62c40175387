// NAME.json: everything a program needs of one run, stopped runs included. doc/json.md
// describes the fields.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/analyse.hpp"
#include "lattice/data_warnings.hpp"
#include "notation/document.hpp"

namespace latfit::json {

// The whole file, pretty-printed, ending in a line feed. The diagnostics and the figures of
// merit are a finished run's: null unless the run succeeded. `warnings` are those of reading
// the data file.
std::string json_document(const notation::DocumentNames& names, const lattice::Problem& problem,
                          const lattice::Solution& solution, const analysis::Analysis& analysis,
                          std::span<const lattice::DataWarning> warnings = {});

// The same text handed to `sink` in pieces of some 16 KB as it is made (a file of 200 KB
// would otherwise fill fifty fresh pages, each a page fault).
void write_json_document(const notation::DocumentNames& names, const lattice::Problem& problem,
                         const lattice::Solution& solution, const analysis::Analysis& analysis,
                         std::span<const lattice::DataWarning> warnings,
                         const std::function<void(std::string_view)>& sink);

}  // namespace latfit::json
