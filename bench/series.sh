#!/bin/sh
# A series of 10^4 problems of 50 reflections each, without reports: latfit --manifest at -j 1
# to 8, against one latfit process a problem through xargs -P at the same parallelism; and a
# manifest of 10^6 rows, whose peak RSS /usr/bin/time -v gives. Figures in bench/README.md.
#   bench/series.sh [LATFIT]     (run from the repository root; needs hyperfine and time)
set -eu
latfit=$(realpath "${1:-build/release/latfit}")
tools=$(realpath tests/tools)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
/usr/bin/python3 "$tools/make_problem.py" B50 --isym 5 --cell 5.1 6.2 7.3 90 90 90 \
    --noise 0.004 --count 50 --hmax 5 --max-2theta 120
# Each row its own data file, as in a real series.
mkdir d
i=0; echo problem,i > m1e4.csv
while [ $i -lt 10000 ]; do cp B50.KVI d/P$i.KVI; echo "d/P$i.KVI,$i" >> m1e4.csv; i=$((i+1)); done
ls d/*.KVI > list.txt
echo "cores: $(nproc)"
for j in 1 2 4 8; do
  # The table goes through a file: /dev/stdout reopened on a file would write over it.
  hyperfine -w 1 -r 5 -N --export-markdown table.md \
      "$latfit --manifest m1e4.csv --table t.csv -q -j $j" \
      "xargs -a list.txt -P $j -n 1 $latfit -q --no-screen"
  cat table.md
done
/usr/bin/python3 -c "
print('problem,T')
for i in range(1000000): print('B50.KVI,%d' % i)" > m1e6.csv
/usr/bin/time -v "$latfit" --manifest m1e6.csv --table t1e6.csv -q -j 8 2>&1 |
    grep -E 'Maximum resident|Elapsed'
