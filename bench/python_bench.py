#!/usr/bin/python3
"""The Python module's figures: what the binding adds to a solve, solve_many on threads, and a
numpy refinement written the obvious way as the yardstick.

    cmake --workflow --preset python && cmake --preset bench && cmake --build --preset bench
    /usr/bin/python3 bench/python_bench.py

Run with Debian's interpreter (the module is built for it). It imports latfit from
build/python/python unless PYTHONPATH already finds it, and runs the C++ benchmark's BM_Solve
from build/bench when that is built.
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys
import time

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "build" / "python" / "python"))
import latfit  # noqa: E402


def best_per_call(function, calls, repeats=7):
    """The fastest of `repeats` rounds of `calls` calls, per call, in seconds."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        for _ in range(calls):
            function()
        best = min(best, (time.perf_counter() - start) / calls)
    return best


def best_time(function, repeats=5):
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        function()
        best = min(best, time.perf_counter() - start)
    return best


def cxx_solve_time(bench_binary):
    """BM_Solve's fastest repetition, real time per iteration in seconds (as best_per_call
    takes the fastest round), or None when it is not built."""
    if not bench_binary.exists():
        return None
    out = subprocess.run(
        [str(bench_binary), "--benchmark_filter=^BM_Solve$", "--benchmark_repetitions=7",
         "--benchmark_format=json"], check=True, capture_output=True, text=True).stdout
    unit = {"us": 1e-6, "ns": 1e-9, "ms": 1e-3}
    times = [b["real_time"] * unit[b["time_unit"]] for b in json.loads(out)["benchmarks"]
             if b.get("run_type") == "iteration"]
    return min(times) if times else None


def small_problems(base, count, reflections, seed=1):
    """`count` problems of `reflections` reflections each, drawn from the benchmark problem's
    with their angles moved by noise: triclinic, the zero refined as in the base."""
    rng = np.random.default_rng(seed)
    problems = []
    for _ in range(count):
        pick = np.sort(rng.choice(len(base), reflections, replace=False))
        noise = rng.normal(0.0, 0.002, reflections).astype(np.float32)
        problems.append(latfit.Problem(
            base.h[pick], base.k[pick], base.l[pick], base.two_theta[pick] + noise,
            system=base.isym, wavelength=base.wavelength, sigma=base.sigma[pick],
            zero=base.zero, correction=base.icorr))
    return problems


def numpy_refine(h, k, l, two_theta, sigma, wavelength, zero, cycles):
    """The yardstick: a weighted least-squares fit of the reciprocal tensor and the 2-theta
    zero as a numpy user would write it (the design matrix, lstsq, the covariance, the cell)."""
    design = np.column_stack([h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l])
    for _ in range(cycles):
        theta = np.radians(two_theta - zero) / 2
        q = 4 * np.sin(theta) ** 2 / wavelength**2
        dq = 4 * np.sin(2 * theta) / wavelength**2 * (np.pi / 360)  # dQ / d(2-theta in degrees)
        weight = 1 / (dq * sigma) ** 2
        a = np.column_stack([design, dq])
        root = np.sqrt(weight)
        x, *_ = np.linalg.lstsq(a * root[:, None], q * root, rcond=None)
        zero += x[6]
        if abs(x[6]) < 0.002:
            break
    residual = q - a @ x
    dof = len(q) - 7
    covariance = (weight @ residual**2 / dof) * np.linalg.inv(a.T @ (a * weight[:, None]))
    g = np.array([[x[0], x[3], x[4]], [x[3], x[1], x[5]], [x[4], x[5], x[2]]])
    G = np.linalg.inv(g)
    edges = np.sqrt(np.diag(G))
    cosines = np.array([G[1, 2] / (edges[1] * edges[2]), G[0, 2] / (edges[0] * edges[2]),
                        G[0, 1] / (edges[0] * edges[1])])
    return edges, np.degrees(np.arccos(cosines)), zero, covariance


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--problems", type=int, default=10_000)
    parser.add_argument("--reflections", type=int, default=50)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--bench-binary", type=pathlib.Path,
                        default=ROOT / "build" / "bench" / "bench" / "latfit_bench")
    args = parser.parse_args()

    base = latfit.read_kvi(ROOT / "bench" / "data" / "TRICLINIC.KVI")
    print(f"latfit {latfit.__version__} from {pathlib.Path(latfit.__file__).parent}, "
          f"{os.cpu_count()} CPUs, load {os.getloadavg()[0]:.1f}")

    # What the binding adds: the C++ solve alone against latfit.solve, on one CPU, alternately
    # and the fastest of each (the machine is shared); and a solve that stops at once (no
    # reflections), which is nearly all binding.
    everywhere = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {max(everywhere)})  # the C++ benchmark inherits it
    python_solve, cxx = float("inf"), None
    for _ in range(args.rounds):
        python_solve = min(python_solve, best_per_call(lambda: latfit.solve(base), 1000))
        c = cxx_solve_time(args.bench_binary)
        cxx = c if cxx is None or (c is not None and c < cxx) else cxx
    empty = latfit.Problem([], [], [], [], system="triclinic", wavelength=1.54056)
    python_stop = best_per_call(lambda: latfit.solve(empty), 20000)
    solved = [latfit.solve(base) for _ in range(2000)]
    start = time.perf_counter()
    for r in solved:
        r.cell
    first_cell = (time.perf_counter() - start) / len(solved)
    os.sched_setaffinity(0, everywhere)
    print(f"latfit.solve, TRICLINIC.KVI (200 reflections): {python_solve * 1e6:.1f} us a call")
    if cxx is not None:
        print(f"C++ BM_Solve, the same problem:               {cxx * 1e6:.1f} us"
              f"  (binding adds {(python_solve - cxx) * 1e6:+.1f} us)")
    print(f"latfit.solve of a problem that stops at once:  {python_stop * 1e6:.2f} us a call")
    print(f"a Result's first .cell (s.u.s in double):      {first_cell * 1e6:.2f} us")

    problems = small_problems(base, args.problems, args.reflections)
    one = best_time(lambda: latfit.solve_many(problems, threads=1))
    four = best_time(lambda: latfit.solve_many(problems, threads=4))
    quarters = [problems[i::4] for i in range(4)]
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        # Four Python threads, each calling latfit.solve over its quarter.
        pool_four = best_time(
            lambda: list(pool.map(lambda q: [latfit.solve(p) for p in q], quarters)))
    serial = best_time(lambda: [latfit.solve(p) for p in problems])
    n = len(problems)
    print(f"solve_many, {n} problems of {args.reflections} reflections, 1 thread:  "
          f"{one * 1e3:.0f} ms, {one / n * 1e6:.2f} us a problem")
    print(f"solve_many, the same, 4 threads:                         "
          f"{four * 1e3:.0f} ms, {one / four:.2f} x faster")
    print(f"latfit.solve one by one in a loop:                       {serial * 1e3:.0f} ms")
    print(f"latfit.solve from 4 Python threads (GIL released):       "
          f"{pool_four * 1e3:.0f} ms, {serial / pool_four:.2f} x the loop")

    # The yardstick, on a tenth of the problems (it is slow), against latfit on the same ones,
    # the two timed alternately and the fastest round of each taken.
    sample = problems[: max(1, n // 10)]
    columns = [(p.h.astype(float), p.k.astype(float), p.l.astype(float), p.two_theta.astype(float),
                p.sigma.astype(float), p.wavelength, p.zero, p.cycles) for p in sample]

    def each_latfit():
        for p in sample:
            latfit.solve(p)

    yard, ours, ours_many = float("inf"), float("inf"), float("inf")
    for _ in range(args.rounds):
        yard = min(yard, best_time(lambda: [numpy_refine(*c) for c in columns], repeats=1))
        ours = min(ours, best_time(each_latfit, repeats=3))
        ours_many = min(ours_many,
                        best_time(lambda: latfit.solve_many(sample, threads=1), repeats=3))
    m = len(sample)
    print(f"numpy lstsq refinement, per problem:                     {yard / m * 1e6:.1f} us")
    print(f"latfit.solve on the same, per problem:                   {ours / m * 1e6:.1f} us, "
          f"{yard / ours:.1f} x faster")
    print(f"solve_many on the same, 1 thread, per problem:           {ours_many / m * 1e6:.1f} us, "
          f"{yard / ours_many:.1f} x faster")
    # The two agree on the cell to the figures single precision holds.
    edges, _, _, _ = numpy_refine(*columns[0])
    got = latfit.solve(sample[0]).cell
    print(f"  (first problem: numpy a = {edges[0]:.5f}, latfit a = {got.a:.5f})")


if __name__ == "__main__":
    main()
