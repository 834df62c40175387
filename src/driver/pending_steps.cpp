// An empty step until the cell step lands.
#include "results/direct_cell.hpp"

namespace latfit {
void write_cells(Fit&, Channels&, Tencom&) {}
}  // namespace latfit
