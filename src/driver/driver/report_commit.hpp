// The end of a problem's reports, at every exit of its run.
#pragma once

#include <initializer_list>

#include "driver/files.hpp"

namespace latfit::driver {

// Unless a write of one of them failed, each report that received a record is finished and
// replaces the one at its path, all of them under one short lock of their folder (the
// reports of one problem share it): another run of latfit on the same problem, which takes
// the lock too, never leaves the full report of one run beside the short report of another,
// and an ending signal waits for the renames. When a write failed, every report is dropped and the
// earlier ones stay. Null entries are skipped; calling it again does nothing. A failure while
// finishing or renaming drops what is not yet in place and passes on as a file-layer failure.
void commit_reports(std::initializer_list<ReportChannel*> reports);

}  // namespace latfit::driver
