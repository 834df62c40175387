// The parts of a peak list that describe the crystal and the measurement rather than the
// peaks: the trial cell, the space group, the 2θ offset, temperature and pressure.
#pragma once

#include "cif_syntax/document.hpp"
#include "pdcif/peak_list.hpp"

namespace latfit::pdcif {

// Throws a cif_syntax::Fault for a value that is not what its name holds.
void read_crystal(const cif_syntax::Document& document, const cif_syntax::Block& peaks,
                  PeakList& list);

}  // namespace latfit::pdcif
