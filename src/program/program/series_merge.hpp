// latfit merge OUT PART...: the tables of a series' shards joined into OUT in manifest order by
// their `row`, byte for byte the table one run over the whole manifest writes. Each part's
// record (PART.shard) gives its K/N and the manifest's row total; parts that disagree, rows that
// two parts hold and rows that none holds (the missing tail included) are refused, naming them,
// and OUT is then not left behind. With --fit, the merged table is fitted as a run would fit it.
#pragma once

#include "program/environment.hpp"
#include "program/options.hpp"

namespace latfit::program {

// Options::problems holds OUT, then the parts. Returns 0, 1 when refused, 255 when a file
// cannot be read or written.
int run_merge(const Options& options, Environment& environment);

}  // namespace latfit::program
