// latfit --manifest FILE: every row of a series run as a PROBLEM on the command line would be,
// -j N at a time, and told in manifest order: its summary line, its messages (each after the
// manifest's path and line), its row of the table. A row is written as soon as every earlier
// one is, and no more than 64 rows a worker (4096 in all) are held at a time, so a manifest of
// any length runs in bounded memory. On a terminal a progress line stands below the lines told. A
// row that cannot run (a fault of the manifest, a missing data file, a repeat when reports are
// written) gets its reason and the others go on; a fault of the whole manifest (no header, no
// `problem`, a column named like a result's) stops the series before anything runs, with status 2.
#pragma once

#include "program/environment.hpp"
#include "program/options.hpp"

namespace latfit::program {

// Returns the largest of the rows' statuses, or 2.
int run_series(const Options& options, Environment& environment);

// The fit file beside a table: out.csv -> out.fit.csv; the shard's record: out.csv.shard.
std::string fit_path(const std::string& table);
std::string shard_path(const std::string& table);

}  // namespace latfit::program
