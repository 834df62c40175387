#!/usr/bin/env bash
# Times the whole latfit process on the 200-reflection triclinic problem against the start-up
# of a trivial C++ program (bench/trivial.cpp, built and linked as latfit is), and reports the
# ratio of the median times and latfit's peak resident size; an empty program
# (bench/empty.cpp) is timed beside them for comparison.
#
#   bench/run.sh [BUILD_DIR]      (default: build/bench, made by `cmake --preset bench`)
#
# Needs hyperfine and GNU time (Debian packages `hyperfine` and `time`); as root the script
# installs them when they are missing, otherwise it says how.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build/bench}" && pwd)
latfit=$build/latfit
trivial=$build/bench/latfit_trivial
empty=$build/bench/latfit_empty
for program in "$latfit" "$trivial" "$empty"; do
  [[ -x $program ]] || { echo "missing $program: cmake --preset bench && cmake --build --preset bench" >&2; exit 2; }
done

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
[[ -x /usr/bin/time ]] || missing+=(time)
if ((${#missing[@]})); then
  if [[ $(id -u) == 0 ]]; then
    apt-get install -y "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null && apt-get install -y "${missing[@]}" >/dev/null; }
  else
    echo "please install: sudo apt-get install ${missing[*]}" >&2
    exit 2
  fi
fi

# A scratch copy of the problem, in memory where the machine has /dev/shm, so that the figure
# is the program's and not the disk's (replacing a report on a journalled disk costs more than
# the whole run).
scratch_parent=/dev/shm
[[ -d $scratch_parent && -w $scratch_parent ]] || scratch_parent=${TMPDIR:-/tmp}
work=$(mktemp -d "$scratch_parent/latfit-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/data/darvelo.mem" "$here/data/TRICLINIC.KVI" "$work/"
# Both programs are timed from copies made the same way: how a binary sits in the page cache
# (written by the linker, copied, read back from disk) moves the start-up of either by as much
# as 80 us on this kind of machine, more than the difference being measured.
mkdir "$work/bin"
cp "$latfit" "$trivial" "$empty" "$work/bin/"
latfit=$work/bin/latfit
trivial=$work/bin/$(basename "$trivial")
empty=$work/bin/$(basename "$empty")
cd "$work"

"$latfit" 2>/dev/null || { echo "latfit failed on the benchmark problem" >&2; exit 1; }
grep -q 'NORMAL END' TRICLINIC.KVO || { echo "latfit did not reach NORMAL END" >&2; exit 1; }

linking=dynamic
ldd "$latfit" >/dev/null 2>&1 || linking=static
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); latfit linked $linking"
# Many short rounds, each timing both programs back to back (which one goes first alternates),
# so that a change in the machine's load falls on both; the figure is the median of the
# rounds' ratios.
rounds=${LATFIT_BENCH_ROUNDS:-21}
runs=${LATFIT_BENCH_RUNS:-100}
for ((round = 1; round <= rounds; ++round)); do
  order=(--command-name trivial "$trivial" --command-name latfit "$latfit" --command-name empty "$empty")
  ((round % 2)) || order=(--command-name empty "$empty" --command-name latfit "$latfit" --command-name trivial "$trivial")
  hyperfine --shell=none --warmup 10 --runs "$runs" --style none \
    --export-json "$work/round$round.json" "${order[@]}" >/dev/null 2>&1
done
peak_kib=$(/usr/bin/time -f %M "$latfit" 2>&1 >/dev/null | tail -1)
trivial_peak_kib=$(/usr/bin/time -f %M "$trivial" 2>&1 >/dev/null | tail -1)

python3 - "$work" "$rounds" "$peak_kib" "$trivial_peak_kib" "$runs" <<'PY'
import json, statistics, sys
work, rounds, runs = sys.argv[1], int(sys.argv[2]), sys.argv[5]
trivial, latfit, empty, ratios, empty_ratios = [], [], [], [], []
for r in range(1, rounds + 1):
    results = {x["command"]: x for x in json.load(open(f"{work}/round{r}.json"))["results"]}
    trivial.append(results["trivial"]["median"])
    latfit.append(results["latfit"]["median"])
    empty.append(results["empty"]["median"])
    ratios.append(latfit[-1] / trivial[-1])
    empty_ratios.append(latfit[-1] / empty[-1])
ms = lambda v: f"{statistics.median(v) * 1e3:.3f} ms"
print(f"trivial start-up: {ms(trivial)}   latfit whole run: {ms(latfit)}   (medians of {rounds} rounds of {runs} runs)")
print(f"ratio latfit/trivial: {statistics.median(ratios):.2f} (rounds: {' '.join(f'{x:.2f}' for x in ratios)}); goal <= 1.35")
print(f"for comparison, an empty program: {ms(empty)}; ratio latfit/empty: {statistics.median(empty_ratios):.2f}")
peak = int(sys.argv[3])
print(f"latfit peak resident size: {peak} KiB ({peak / 1024:.2f} MiB; trivial {sys.argv[4]} KiB); goal < 2048 KiB")
PY
