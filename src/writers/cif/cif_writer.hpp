// NAME.cif: one data block with the refined cell and its s.u.s, the measurement, the
// radiation, the 2θ zero and the reflections used, in the names of the core and powder
// dictionaries. A figure without such a name is left to the JSON.
#pragma once

#include <string>
#include <string_view>

#include "notation/document.hpp"
#include "notation/su_notation.hpp"

namespace latfit::cif {

// The block code of `data_NAME` for a problem name: its last path component, each character
// other than a letter, digit, '_', '.' or '-' made '_', cut to 70 so that the whole code stays
// within CIF's 75; "latfit" for an empty name.
std::string cif_block_name(std::string_view name);

struct CifVerdict {
  bool allowed = true;
  std::string reason;  // why not, for the screen and the JSON; empty when allowed
};

// Whether the run may have a CIF: it ended normally and every figure the CIF would hold is
// finite. Otherwise the caller removes an older NAME.cif, so that none stands beside the new
// reports.
CifVerdict may_write_cif(const lattice::Problem& problem, const lattice::Solution& solution,
                         const analysis::Analysis& analysis);

// The whole file, lines ending in LF, the s.u.s rounded by `rule` (--su-rule). Only for a run
// that may_write_cif allows.
std::string cif_document(const notation::DocumentNames& names, const lattice::Problem& problem,
                         const lattice::Solution& solution, const analysis::Analysis& analysis,
                         notation::SuRule rule = notation::SuRule::rule_of_19);

}  // namespace latfit::cif
