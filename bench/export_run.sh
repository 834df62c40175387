#!/usr/bin/env bash
# What writing NAME.cif and NAME.json adds to a whole run: the latfit process on the
# 200-reflection triclinic problem, `latfit -q --no-screen TRICLINIC` against the same with
# `--cif --json`, and the ratio of the median times (minus one, the share the two files add).
#
#   bench/export_run.sh [BUILD_DIR | LATFIT_BINARY]    (default: build/bench)
#
# Needs hyperfine (Debian package `hyperfine`).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
target=${1:-$here/../build/bench}
if [[ -d $target ]]; then latfit=$(cd "$target" && pwd)/latfit; else latfit=$target; fi
[[ -x $latfit ]] || { echo "missing $latfit: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }
command -v hyperfine >/dev/null || { echo "please install: sudo apt-get install hyperfine" >&2; exit 2; }

# A scratch copy in memory, as bench/run.sh does, so that the figure is the program's and not
# the disk's; the binary is copied too, since how it sits in the page cache moves its start-up.
scratch_parent=/dev/shm
[[ -d $scratch_parent && -w $scratch_parent ]] || scratch_parent=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch_parent/latfit-export.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/data/TRICLINIC.KVI" "$work/"
cp "$latfit" "$work/latfit"
latfit=$work/latfit
cd "$work"

"$latfit" -q --no-screen --cif --json TRICLINIC || { echo "latfit failed on the benchmark problem" >&2; exit 1; }
[[ -s TRICLINIC.cif && -s TRICLINIC.json ]] || { echo "latfit wrote no CIF or JSON" >&2; exit 1; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "files: TRICLINIC.cif $(stat -c %s TRICLINIC.cif) bytes, TRICLINIC.json $(stat -c %s TRICLINIC.json) bytes"

# Short rounds timing both commands back to back, which goes first alternating, so that a
# change in the machine's load falls on both; the figure is the median of the rounds' ratios.
plain=("$latfit" -q --no-screen TRICLINIC)
both=("$latfit" -q --no-screen --cif --json TRICLINIC)
rounds=${LATFIT_BENCH_ROUNDS:-21}
runs=${LATFIT_BENCH_RUNS:-100}
for ((round = 1; round <= rounds; ++round)); do
  order=(--command-name plain "${plain[*]}" --command-name files "${both[*]}")
  ((round % 2)) || order=(--command-name files "${both[*]}" --command-name plain "${plain[*]}")
  hyperfine --shell=none --warmup 10 --runs "$runs" --style none \
    --export-json "$work/round$round.json" "${order[@]}" >/dev/null 2>&1
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$rounds" "$runs" <<'PY'
import json, statistics, sys
work, rounds, runs = sys.argv[1], int(sys.argv[2]), sys.argv[3]
plain, files, ratios = [], [], []
for r in range(1, rounds + 1):
    results = {x["command"]: x for x in json.load(open(f"{work}/round{r}.json"))["results"]}
    plain.append(results["plain"]["median"])
    files.append(results["files"]["median"])
    ratios.append(files[-1] / plain[-1])
ms = lambda v: f"{statistics.median(v) * 1e3:.3f} ms"
added = (statistics.median(ratios) - 1) * 100
print(f"plain run: {ms(plain)}   with --cif --json: {ms(files)}   (medians of {rounds} rounds of {runs} runs)")
print(f"ratio: {statistics.median(ratios):.3f} (rounds: {' '.join(f'{x:.3f}' for x in ratios)})")
print(f"the two files add {added:.1f} % to a whole run; goal <= 10 %")
PY
