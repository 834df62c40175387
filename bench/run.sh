#!/usr/bin/env bash
# Times the whole latfit process on the 200-reflection triclinic problem against the start-up
# of a program that does nothing (bench/trivial.cpp, built and linked as latfit is), and
# reports the ratio of the mean times and latfit's peak resident size.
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
for program in "$latfit" "$trivial"; do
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
cd "$work"

"$latfit" 2>/dev/null || { echo "latfit failed on the benchmark problem" >&2; exit 1; }
grep -q 'NORMAL END' TRICLINIC.KVO || { echo "latfit did not reach NORMAL END" >&2; exit 1; }

echo "machine: $(nproc) cores; linking: $(ldd "$latfit" 2>&1 | head -1 | sed 's/^[[:space:]]*//')"
hyperfine --shell=none --warmup 200 --min-runs 2000 --style basic \
  --export-json "$work/times.json" --command-name trivial "$trivial" --command-name latfit "$latfit" \
  2>/dev/null
peak_kib=$(/usr/bin/time -f %M "$latfit" 2>&1 >/dev/null | tail -1)
trivial_peak_kib=$(/usr/bin/time -f %M "$trivial" 2>&1 >/dev/null | tail -1)

python3 - "$work/times.json" "$peak_kib" "$trivial_peak_kib" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
trivial, latfit = results["trivial"], results["latfit"]
ratio = latfit["mean"] / trivial["mean"]
ratio_median = latfit["median"] / trivial["median"]
print(f"trivial start-up: mean {trivial['mean']*1e3:.3f} ms, median {trivial['median']*1e3:.3f} ms")
print(f"latfit whole run: mean {latfit['mean']*1e3:.3f} ms, median {latfit['median']*1e3:.3f} ms")
print(f"ratio latfit/trivial: {ratio:.2f} (means), {ratio_median:.2f} (medians); goal <= 1.3")
peak = int(sys.argv[2])
print(f"latfit peak resident size: {peak} KiB ({peak/1024:.2f} MiB; trivial {sys.argv[3]} KiB); goal < 4096 KiB")
PY
