#!/bin/sh
# A series in four shards run by GNU parallel and merged gives the table of one run, byte for
# byte, as -j 1, -j 4 and -j 8 do; merge --fit fits it as the run does; a missing shard or an
# overlapping one is refused, naming the rows. Exit 77 when parallel is not installed.
#   check_shards.sh LATFIT MAKE_SERIES WORKDIR
set -eu
latfit=$1 make_series=$2 work=$3
command -v parallel >/dev/null || exit 77
rm -rf "$work" && mkdir -p "$work" && cd "$work"
/usr/bin/python3 "$make_series" s --count 50
# A stopped problem, a missing one and a row of the wrong length among them.
printf 'title\r\n    0    9   1.54056\r\n    1       1   0   0   10.0000\r\n' > s/STOP.KVI
printf 'STOP.KVI,1000\r\nNONE.KVI,1010\r\n"P001.KVI"\r\n' >> s/series.csv

for j in 1 4 8; do "$latfit" --manifest s/series.csv --table j$j.csv --x T --fit linear -q -j $j || test $? = 1; done
cmp j1.csv j4.csv && cmp j1.csv j8.csv && cmp j1.fit.csv j4.fit.csv && cmp j1.fit.csv j8.fit.csv
parallel --halt never "$latfit" --manifest s/series.csv --table part{}.csv --shard {}/4 -q -j 1 ::: 1 2 3 4 || true
"$latfit" merge --fit linear --x T merged.csv part1.csv part2.csv part3.csv part4.csv
cmp j1.csv merged.csv && cmp j1.fit.csv merged.fit.csv

# Without the first shard: rows 1, 5, ..., 53 are missing, the manifest's last row included.
if "$latfit" merge bad.csv part2.csv part3.csv part4.csv 2> missing.txt; then exit 1; fi
grep -qx 'latfit: merge: row 1 in no part' missing.txt
grep -qx 'latfit: merge: row 49 in no part' missing.txt
grep -qx "latfit: merge: row 53 in no part (the manifest's last rows)" missing.txt
test ! -e bad.csv
if "$latfit" merge bad.csv part1.csv part1.csv part2.csv part3.csv part4.csv 2> twice.txt; then exit 1; fi
grep -q 'row 1 is in both part1.csv and part1.csv' twice.txt
echo shards merged
