#!/bin/sh
# A series in four shards run by GNU parallel and merged gives the table of one run, byte for
# byte, as -j 1, -j 4 and -j 8 do; merge --fit fits it and merge --plot draws it as the run
# does (but for the title, which names the manifest or the merged table); a missing shard or an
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
"$latfit" --manifest s/series.csv --table plotted.csv --x T --fit linear --plot j1.svg -q 2> run.txt || test $? = 1
"$latfit" --manifest s/series.csv --table plotted.csv --x T --plot j1.html -q 2> /dev/null || test $? = 1
cmp j1.csv j4.csv && cmp j1.csv j8.csv && cmp j1.fit.csv j4.fit.csv && cmp j1.fit.csv j8.fit.csv
parallel --halt never "$latfit" --manifest s/series.csv --table part{}.csv --shard {}/4 -q -j 1 ::: 1 2 3 4 || true
"$latfit" merge --fit linear --x T merged.csv part1.csv part2.csv part3.csv part4.csv
cmp j1.csv merged.csv && cmp j1.fit.csv merged.fit.csv
"$latfit" merge --fit linear --x T --plot merged.svg plotted.csv part1.csv part2.csv part3.csv part4.csv 2> merge.txt
"$latfit" merge --x T --plot merged.html plotted.csv part1.csv part2.csv part3.csv part4.csv
untitled() { sed 's|latfit series [^<]*|latfit series|' "$1"; }
untitled j1.svg > j1.untitled && untitled merged.svg > merged.untitled && cmp j1.untitled merged.untitled
untitled j1.html > j1.untitled && untitled merged.html > merged.untitled && cmp j1.untitled merged.untitled
grep -q 'row 52 (T 1010): cannot open the data file' merged.svg
# A row whose x is not a number: the run and merge leave it out alike, and say so.
printf 'problem,T\r\nP001.KVI,100\r\nP002.KVI,RT\r\nP003.KVI,120\r\n' > s/rt.csv
"$latfit" --manifest s/rt.csv --table rt.csv --x T --fit linear --plot rt.svg -q 2> rt.txt
grep -qx "s/rt.csv line 3: x 'RT' is not a number: the row is left out of the fit and the plot" rt.txt
for k in 1 2; do "$latfit" --manifest s/rt.csv --table rt$k.csv --shard $k/2 -q; done
"$latfit" merge --fit linear --x T --plot rtm.svg rtm.csv rt1.csv rt2.csv 2> rtm.txt
grep -qx "rt2.csv line 2: x 'RT' is not a number: the row is left out of the fit and the plot" rtm.txt
cmp rt.fit.csv rtm.fit.csv
untitled rt.svg > rt.untitled && untitled rtm.svg > rtm.untitled && cmp rt.untitled rtm.untitled

# Without the first shard: rows 1, 5, ..., 53 are missing, the manifest's last row included.
if "$latfit" merge bad.csv part2.csv part3.csv part4.csv 2> missing.txt; then exit 1; fi
grep -qx 'latfit: merge: row 1 in no part' missing.txt
grep -qx 'latfit: merge: row 49 in no part' missing.txt
grep -qx "latfit: merge: row 53 in no part (the manifest's last rows)" missing.txt
test ! -e bad.csv
if "$latfit" merge bad.csv part1.csv part1.csv part2.csv part3.csv part4.csv 2> twice.txt; then exit 1; fi
grep -q 'row 1 is in both part1.csv and part1.csv' twice.txt
echo shards merged
