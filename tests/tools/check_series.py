#!/usr/bin/env python3
"""The fits of a series checked against numpy, on the synthetic thermal-expansion series of
make_series.py (run with Debian's /usr/bin/python3, which has python3-numpy):

- every row of out.fit.csv equals a numpy refit of the table's values (weighted least squares,
  the covariance scaled by chi2/nu), linear and quadratic;
- the fitted alpha_a and alpha_c are within 3 s.u. of the truth;
- over repeated seeds, the s.u. of alpha is within 20 % of the spread of alpha.

  check_series.py LATFIT WORKDIR        (exit 77 when numpy is missing)
"""
import csv
import math
import os
import shutil
import subprocess
import sys

try:
    import numpy as np
except ImportError:
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_series  # noqa: E402

LATFIT, WORK = sys.argv[1], sys.argv[2]


def rows(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f))


def run_series(folder, model):
    subprocess.run([LATFIT, "--manifest", os.path.join(folder, "series.csv"), "--table",
                    os.path.join(folder, "out.csv"), "--x", "T", "--fit", model, "-q", "-j", "4"],
                   check=True)
    return rows(os.path.join(folder, "out.csv")), {
        r["parameter"]: r for r in rows(os.path.join(folder, "out.fit.csv"))}


def numpy_fit(x, p, s, degree):
    """Weighted least squares of p against x: coefficients, covariance, alpha and its s.u."""
    design = np.vander(x, degree + 1, increasing=True)
    w = 1.0 / s
    coef, *_ = np.linalg.lstsq(design * w[:, None], p * w, rcond=None)
    cov = np.linalg.inv((design * (w * w)[:, None]).T @ design)
    chi2 = float(np.sum(((design @ coef - p) * w) ** 2))
    nu = len(x) - degree - 1
    if nu > 0:
        cov *= chi2 / nu
    xm = float(np.mean(x))
    value = sum(coef[k] * xm ** k for k in range(degree + 1))
    slope = sum(k * coef[k] * xm ** (k - 1) for k in range(1, degree + 1))
    # alpha = slope / value; its gradient over the coefficients, by central differences.
    def alpha_of(c):
        v = sum(c[k] * xm ** k for k in range(degree + 1))
        d = sum(k * c[k] * xm ** (k - 1) for k in range(1, degree + 1))
        return d / v
    grad = np.zeros(degree + 1)
    for k in range(degree + 1):
        h = 1e-6 * max(abs(coef[k]), 1e-12)
        up, down = coef.copy(), coef.copy()
        up[k] += h
        down[k] -= h
        grad[k] = (alpha_of(up) - alpha_of(down)) / (2 * h)
    return coef, cov, chi2, slope / value, math.sqrt(grad @ cov @ grad)


def close(a, b, rel):
    return abs(a - b) <= rel * max(abs(a), abs(b), 1e-300)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


shutil.rmtree(WORK, ignore_errors=True)
folder = os.path.join(WORK, "seed1")
make_series.write_series(folder, 50, 1, 0.004, 25)
for model, degree in (("linear", 1), ("quadratic", 2)):
    table, fits = run_series(folder, model)
    x = np.array([float(r["T"]) for r in table])
    for name in ("a", "c", "V"):
        p = np.array([float(r[name]) for r in table])
        s = np.array([float(r[name + "_su"]) for r in table])
        coef, cov, chi2, alpha, alpha_su = numpy_fit(x, p, s, degree)
        got = fits[name]
        check(got["su_scaled_by_chi2_over_nu"] == "yes", f"{model} {name}: scaled")
        check(close(float(got["chi2"]), chi2, 1e-6), f"{model} {name}: chi2 {got['chi2']} {chi2}")
        for k in range(degree + 1):
            check(close(float(got["c%d" % k]), coef[k], 1e-8),
                  f"{model} {name}: c{k} {got['c%d' % k]} {coef[k]}")
            check(close(float(got["c%d_su" % k]), math.sqrt(cov[k][k]), 1e-6),
                  f"{model} {name}: c{k}_su {got['c%d_su' % k]} {math.sqrt(cov[k][k])}")
        check(close(float(got["alpha"]), alpha, 1e-8), f"{model} {name}: alpha")
        check(close(float(got["alpha_su"]), alpha_su, 1e-4),
              f"{model} {name}: alpha_su {got['alpha_su']} {alpha_su}")
    check(set(fits) == {"a", "c", "V"}, f"{model}: fitted {sorted(fits)}")

    if model == "linear":
        xm = float(np.mean(x))
        a, c = make_series.truth(xm)
        for name, true_alpha in (("a", make_series.A1 / a), ("c", make_series.C1 / c)):
            got, su = float(fits[name]["alpha"]), float(fits[name]["alpha_su"])
            check(abs(got - true_alpha) <= 3 * su,
                  f"alpha_{name} {got} +- {su} against the truth {true_alpha}")

# Over seeds: the reported s.u. against the scatter of the estimates.
alphas, sus = {"a": [], "c": []}, {"a": [], "c": []}
for seed in range(2, 62):
    f = os.path.join(WORK, "seed%d" % seed)
    make_series.write_series(f, 50, seed, 0.004, 25)
    _, fits = run_series(f, "linear")
    for name in alphas:
        alphas[name].append(float(fits[name]["alpha"]))
        sus[name].append(float(fits[name]["alpha_su"]))
    shutil.rmtree(f)
for name in alphas:
    spread, su = float(np.std(alphas[name], ddof=1)), float(np.mean(sus[name]))
    check(abs(su - spread) <= 0.2 * spread,
          f"alpha_{name}: mean s.u. {su} against the spread {spread} over 60 seeds")

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
