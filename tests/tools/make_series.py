#!/usr/bin/env python3
"""Writes a thermal-expansion series: hexagonal problems whose a(T) and c(T) are linear with
known coefficients, 2-theta noise of known size, and the manifest series.csv (problem,T).
Each problem is written by make_problem.py, in this process. A test-data tool.

  make_series.py DIR [--count 50] [--seed 1] [--noise 0.004] [--reflections 25]
"""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_problem  # noqa: E402

A0, A1 = 3.2480, 3.0e-5  # a = A0 + A1 T (Angstrom, Angstrom/K)
C0, C1 = 5.2050, 6.0e-5
T_FIRST, T_STEP = 100.0, 10.0


def truth(t):
    """(a, c) at temperature t."""
    return A0 + A1 * t, C0 + C1 * t


def write_series(folder, count, seed, noise, reflections):
    os.makedirs(folder, exist_ok=True)
    rows = ["problem,T"]
    for i in range(count):
        t = T_FIRST + T_STEP * i
        a, c = truth(t)
        name = "P%03d" % (i + 1)
        sys.argv = ["make_problem.py", os.path.join(folder, name), "--title", "%s T=%g" % (name, t),
                    "--isym", "7", "--cell", repr(a), repr(a), repr(c), "90", "90", "120",
                    "--noise", repr(noise), "--seed", str(seed * 1000 + i),
                    "--count", str(reflections), "--max-2theta", "140", "--hmax", "6"]
        make_problem.main()
        rows.append("%s.KVI,%g" % (name, t))
    with open(os.path.join(folder, "series.csv"), "w", newline="") as out:
        out.write("\r\n".join(rows) + "\r\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("--count", type=int, default=50)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--noise", type=float, default=0.004)
    p.add_argument("--reflections", type=int, default=25)
    args = p.parse_args()
    write_series(args.folder, args.count, args.seed, args.noise, args.reflections)


if __name__ == "__main__":
    main()
