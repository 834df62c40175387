#!/usr/bin/python3
"""Independent reference for the measured-variable refinement.

The models are written here from their formulas (2θ with zero, displacement, transparency,
the Q correction and the wavelength; d; Q; energy-dispersive E = hc/(2 d sin θ) + e0; time of
flight t = DIFC d + DIFA d² + TZERO), fitted with scipy.optimize.least_squares on synthetic
problems of every axis and term, and compared with the C++ refinement (tests/tools/
measured_fit): each parameter to 1e-3 of its s.u., each s.u. to 1e-3 relative, the direct
cell and volume likewise (propagated here by central differences), the standard's share by
refits at the standard's a ± h, the trend test's moments by dense matrices, and the
comparison's χ² by refits and its p values by scipy.stats.f.

    measured_reference.py MEASURED_FIT WORK_DIR
Exit 77 when numpy or scipy is missing.
"""
import json
import math
import os
import subprocess
import sys

try:
    import numpy as np
    from scipy.optimize import least_squares
    from scipy import stats
except ImportError:
    sys.exit(77)

HC = 12.398419843320026
DEG = 180.0 / math.pi
TERMS = ["zero", "displacement", "transparency", "q-correction", "energy-zero", "tzero", "difa",
         "detector-angle", "wavelength", "difc"]
NAMES = ["g11", "g22", "g33", "g12", "g13", "g23"]

# Tied elements: dependent -> (governing or None, factor).
TIES = {
    1: {}, 2: {4: None, 5: None}, 3: {3: None, 5: None}, 4: {3: None, 4: None},
    5: {3: None, 4: None, 5: None}, 6: {1: (0, 1.0), 3: None, 4: None, 5: None},
    7: {1: (0, 1.0), 3: (0, 0.5), 4: None, 5: None},
    8: {1: (0, 1.0), 2: (0, 1.0), 4: (3, 1.0), 5: (3, 1.0)},
    9: {1: (0, 1.0), 2: (0, 1.0), 3: None, 4: None, 5: None},
}


def free_elements(system):
    return [e for e in range(6) if e not in TIES[system]]


def tensor(system, free_values):
    g = [0.0] * 6
    for e, v in zip(free_elements(system), free_values):
        g[e] = v
    for dep, rule in TIES[system].items():
        g[dep] = 0.0 if rule is None else rule[1] * g[rule[0]]
    return g


def q_of(g, hkl):
    h, k, l = hkl
    return (h * h * g[0] + k * k * g[1] + l * l * g[2] + 2 * h * k * g[3] + 2 * h * l * g[4]
            + 2 * k * l * g[5])


def cell_tensor(cell):
    a, b, c = cell[:3]
    al, be, ga = (math.radians(x) for x in cell[3:])
    G = np.array([[a * a, a * b * math.cos(ga), a * c * math.cos(be)],
                  [a * b * math.cos(ga), b * b, b * c * math.cos(al)],
                  [a * c * math.cos(be), b * c * math.cos(al), c * c]])
    gs = np.linalg.inv(G)
    return [gs[0, 0], gs[1, 1], gs[2, 2], gs[0, 1], gs[0, 2], gs[1, 2]]


def standard_cell(standard):
    if standard == "si-640c":
        return [5.4311946] * 3 + [90.0] * 3
    return standard["cell"]


def model(problem, terms, x, std_cell=None):
    """Calculated values of the lines in the fit."""
    system = problem["system"]
    nt = len(free_elements(system))
    g = tensor(system, x[:nt])
    inst = {"zero": problem.get("zero") or 0.0, "displacement": 0.0, "transparency": 0.0,
            "q-correction": 0.0, "energy-zero": 0.0, "tzero": problem.get("tzero") or 0.0,
            "difa": problem.get("difa") or 0.0, "detector-angle": problem.get("detector_angle"),
            "wavelength": problem.get("wavelength"), "difc": problem.get("difc")}
    for t, v in zip(terms, x[nt:]):
        inst[t] = v
    gstd = cell_tensor(std_cell) if std_cell is not None else None
    out = []
    for p in problem["peaks"]:
        q = q_of(gstd if p.get("phase") == "standard" else g, p["hkl"])
        axis = problem["axis"]
        if axis == "two_theta":
            lam = p.get("wavelength") or problem["wavelength"]
            if problem.get("wavelength"):
                lam = lam * inst["wavelength"] / problem["wavelength"]
            th0 = math.asin(lam * math.sqrt(q) / 2)
            qp = q + inst["q-correction"] * (4 / lam ** 2) * math.sin(2 * th0) ** 2
            th = math.asin(lam * math.sqrt(qp) / 2)
            r = problem.get("radius") or 0.0
            s = inst["displacement"] / r if r else 0.0
            y = (DEG * 2 * th + inst["zero"] - DEG * 2 * s * math.cos(th)
                 - DEG * inst["transparency"] * math.sin(2 * th))
        elif axis == "d":
            y = 1 / math.sqrt(q)
        elif axis == "q":
            y = q
        elif axis == "energy":
            d = 1 / math.sqrt(q)
            y = HC / (2 * d * math.sin(math.radians(inst["detector-angle"]) / 2)) + inst["energy-zero"]
        else:
            d = 1 / math.sqrt(q)
            y = inst["difc"] * d + inst["difa"] * d * d + inst["tzero"]
        out.append(y)
    return np.array(out)


def sigmas(problem):
    s = [p.get("sigma") or problem.get("sigma") for p in problem["peaks"]]
    if all(v is None for v in s):
        return np.ones(len(s)), False
    return np.array(s, dtype=float), True


def fit(problem, terms, x0, std_cell=None):
    obs = np.array([p["observed"] for p in problem["peaks"]])
    sig, _ = sigmas(problem)
    def residual(x):
        return (obs - model(problem, terms, x, std_cell)) / sig
    res = least_squares(residual, x0, jac=lambda x: jacobian(residual, x), method="lm",
                        xtol=1e-15, ftol=1e-15, gtol=1e-15, x_scale="jac", max_nfev=20000)
    return res.x, float(np.sum(res.fun ** 2)), res


def jacobian(f, x, rel=1e-6):
    """Central differences of f at x, steps relative to each parameter (at least 1e-8)."""
    x = np.asarray(x, dtype=float)
    cols = []
    for j in range(len(x)):
        h = rel * max(abs(x[j]), 1e-2)
        xp, xm = x.copy(), x.copy()
        xp[j] += h
        xm[j] -= h
        cols.append((np.asarray(f(xp)) - np.asarray(f(xm))) / (2 * h))
    return np.array(cols).T


def direct_cell(g):
    gs = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    G = np.linalg.inv(gs)
    a, b, c = (math.sqrt(G[i, i]) for i in range(3))
    al = math.degrees(math.acos(G[1, 2] / (b * c)))
    be = math.degrees(math.acos(G[0, 2] / (a * c)))
    ga = math.degrees(math.acos(G[0, 1] / (a * b)))
    return [a, b, c, al, be, ga, math.sqrt(np.linalg.det(G))]


class Mismatch(Exception):
    pass


def close(what, cpp, ref, tol):
    if not abs(cpp - ref) <= tol:
        raise Mismatch(f"{what}: C++ {cpp!r}, reference {ref!r}, allowed {tol!r}")


def check(name, problem, cpp):
    if "usage_error" in cpp:
        raise Mismatch("usage error " + cpp["usage_error"])
    system = problem["system"]
    terms = [t for t in TERMS if t in problem.get("refine", [])]
    nt = len(free_elements(system))
    std_cell = standard_cell(problem["standard"]) if "standard" in problem else None
    by_name = {p["name"]: p for p in cpp["parameters"]}
    x0 = np.array([p["value"] for p in cpp["parameters"]])
    # Started away from the C++ solution, so that the fit is its own.
    start = x0 * (1 + 1e-5)
    x, chi2, res = fit(problem, terms, start, std_cell)
    sig, have_sigma = sigmas(problem)
    nu = len(problem["peaks"]) - len(x)
    J = res.jac
    inv = np.linalg.inv(J.T @ J)
    rule = problem.get("su_scale", "fit") if have_sigma else "fit"
    factor = {"fit": chi2 / nu, "at-least-one": max(1.0, chi2 / nu), "none": 1.0}[rule]
    cov = inv * factor
    if std_cell is not None and problem["standard"] == "si-640c":
        u, h = 0.0000046, 1e-5
        def at(a):
            return fit(problem, terms, x, [a] * 3 + [90.0] * 3)[0]
        s = (at(5.4311946 + h) - at(5.4311946 - h)) / (2 * h)
        cov = cov + np.outer(s, s) * u * u
    names = [NAMES[e] for e in free_elements(system)] + terms
    su = np.sqrt(np.diag(cov))
    close(name + " chi2", cpp["chi2"], chi2, 1e-6 * chi2 + 1e-300)
    for j, n in enumerate(names):
        c = by_name[n]
        close(f"{name} {n}", c["value"], x[j], 1e-3 * su[j])
        close(f"{name} su({n})", c["su"], su[j], 1e-3 * su[j])
    # The direct cell and volume, through central differences of the parameters.
    def cell_of(xx):
        return direct_cell(tensor(system, xx[:nt]))
    cell = cell_of(x)
    Jc = jacobian(cell_of, x)
    cell_su = np.sqrt(np.maximum(np.diag(Jc @ cov @ Jc.T), 0.0))
    for k, label in enumerate(["a", "b", "c", "alpha", "beta", "gamma", "V"]):
        got = cpp["direct_cell"][k]
        close(f"{name} {label}", got["value"], cell[k], max(1e-3 * cell_su[k], 1e-9 * abs(cell[k])))
        if got["su"] is not None and cell_su[k] > 1e-9 * abs(cell[k]):
            close(f"{name} su({label})", got["su"], cell_su[k], 1e-3 * cell_su[k])
    # The trend test's moments on the whitened Jacobian, sorted by the observed value.
    if "trend" in cpp:
        obs = np.array([p["observed"] for p in problem["peaks"]])
        order = np.argsort(obs, kind="stable")
        e = res.fun[order]
        X = J[order]
        n = len(e)
        A = 2 * np.eye(n) - np.eye(n, k=1) - np.eye(n, k=-1)
        A[0, 0] = A[-1, -1] = 1
        M = np.eye(n) - X @ np.linalg.solve(X.T @ X, X.T)
        MA = M @ A
        P, Q = np.trace(MA), np.trace(MA @ MA)
        mean = P / nu
        var = 2 * (Q - P * mean) / (nu * (nu + 2))
        d = np.sum(np.diff(e) ** 2) / np.sum(e ** 2)
        t = cpp["trend"]
        # d moves with the residuals, which agree only as far as the parameters do; the
        # moments depend on the Jacobian alone.
        close(name + " DW d", t["statistic"], d, 1e-4 * d)
        close(name + " DW mean", t["mean"], mean, 1e-7 * mean)
        close(name + " DW variance", t["variance"], var, 1e-5 * var)
        close(name + " DW p", t["p_value"], stats.norm.cdf((d - mean) / math.sqrt(var)),
              1e-3 * t["p_value"] + 1e-12)
    for comp in cpp["comparisons"]:
        other = [t for t in terms if t != comp["term"]] if comp["in_fit"] else \
            [t for t in TERMS if t in terms or t == comp["term"]]
        # The refit starts from the C++ values of the shared parameters, the new term at its start.
        xs = []
        for n in [NAMES[e] for e in free_elements(system)] + other:
            fixed = {"wavelength": problem.get("wavelength"), "difc": problem.get("difc"),
                     "detector-angle": problem.get("detector_angle"),
                     "tzero": problem.get("tzero"), "difa": problem.get("difa")}
            xs.append(by_name[n]["value"] if n in by_name else (fixed.get(n) or 0.0))
        _, chi2_other, _ = fit(problem, other, np.array(xs), std_cell)
        key = "chi2_without" if comp["in_fit"] else "chi2_with"
        close(f"{name} compare {comp['term']} chi2", comp[key], chi2_other, 1e-6 * chi2_other)
        close(f"{name} compare {comp['term']} p", comp["p_value"],
              stats.f.sf(comp["f"], 1, comp["dof_with"]), 1e-9 + 1e-6 * comp["p_value"])


# ---- synthetic problems ----

def hkl_list(system, count, rng):
    out = []
    seen = set()
    for h in range(0, 7):
        for k in range(-6, 7):
            for l in range(-6, 7):
                if (h, k, l) == (0, 0, 0):
                    continue
                out.append((h, k, l))
    rng.shuffle(out)
    return out


def make(system, cell, axis, refine, truth, rng, count=30, sigma=0.002, extra=None,
         wavelengths=None, std=None, noise=True, per_line_sigma=True):
    problem = {"system": system, "axis": axis, "refine": refine}
    problem.update(extra or {})
    g = cell_tensor(cell)
    free = [g[e] for e in free_elements(system)]
    # The truth goes through the reference model itself, with terms at their true values.
    terms = [t for t in TERMS if t in truth]
    xt = free + [truth[t] for t in terms]
    peaks = []
    for hkl in hkl_list(system, count, rng):
        if len(peaks) >= count:
            break
        p = {"hkl": list(hkl), "observed": 0.0}
        if wavelengths:
            p["wavelength"] = wavelengths[len(peaks) % len(wavelengths)]
        if std is not None and len(peaks) % 3 == 0:
            p["phase"] = "standard"
        trial = dict(problem, peaks=[p])
        try:
            y = model(trial, terms, xt, standard_cell(std) if std else None)[0]
        except ValueError:
            continue
        if not math.isfinite(y) or (axis == "two_theta" and not 10 < y < 150):
            continue
        if axis == "two_theta" and any(abs(y - other) < 0.05 for other in
                                       [q["observed"] for q in peaks]):
            continue
        s = sigma * (0.5 + rng.random()) if per_line_sigma else sigma
        p["observed"] = y + (rng.normal() * s if noise else 0.0)
        if per_line_sigma:
            p["sigma"] = s
        peaks.append(p)
    problem["peaks"] = peaks
    if std is not None:
        problem["standard"] = std
    return problem


def cases(rng):
    tri = [6.125, 7.304, 8.211, 95.31, 103.72, 88.45]
    mono = [7.1, 5.3, 9.2, 90, 104.3, 90]
    hexa = [3.21, 3.21, 5.21, 90, 90, 120]
    lam = {"wavelength": 1.5405929}
    bb = {"wavelength": 1.5405929, "radius": 240.0}
    yield "cubic zero", make(9, [5.43] * 3 + [90] * 3, "two_theta", ["zero"], {"zero": 0.02}, rng, extra=lam)
    yield "cubic displacement", make(9, [5.4311946] * 3 + [90] * 3, "two_theta", ["displacement"],
                                     {"displacement": 0.1}, rng, extra=bb)
    yield "tetragonal zero displacement transparency", make(
        6, [4.1, 4.1, 6.3, 90, 90, 90], "two_theta", ["zero", "displacement", "transparency"],
        {"zero": -0.01, "displacement": 0.05, "transparency": 0.0004}, rng, count=40, extra=bb)
    yield "hexagonal q-correction", make(7, hexa, "two_theta", ["q-correction"],
                                         {"q-correction": 1e-4}, rng, extra=lam)
    yield "monoclinic Ka1 Ka2 zero at-least-one", make(
        3, mono, "two_theta", ["zero"], {"zero": 0.03}, rng, count=40,
        extra={"wavelength": 1.5405929, "su_scale": "at-least-one"},
        wavelengths=[1.5405929, 1.5444274])
    yield "triclinic zero su-scale none", make(1, tri, "two_theta", ["zero"], {"zero": 0.01}, rng,
                                                count=45, extra=dict(lam, su_scale="none"))
    yield "rhombohedral no sigma", make(8, [5.43, 5.43, 5.43, 55.3, 55.3, 55.3], "two_theta",
                                        ["zero"], {"zero": 0.0}, rng, extra=lam,
                                        per_line_sigma=False)
    yield "wavelength with standard", make(
        6, [4.1, 4.1, 6.3, 90, 90, 90], "two_theta", ["zero", "wavelength"],
        {"zero": 0.01, "wavelength": 1.5406}, rng, count=40, extra=lam,
        std={"system": 9, "cell": [5.4311946] * 3 + [90] * 3})
    yield "si-640c zero displacement", make(
        7, hexa, "two_theta", ["zero", "displacement"], {"zero": 0.02, "displacement": 0.08},
        rng, count=45, extra=dict(bb, compare=True), std="si-640c")
    yield "d orthorhombic", make(5, [5.1, 6.2, 7.3, 90, 90, 90], "d", [], {}, rng,
                                 sigma=2e-5)
    yield "q monoclinic-c", make(2, [5.1, 6.2, 7.3, 90, 90, 97], "q", [], {}, rng, sigma=1e-5)
    yield "energy zero", make(9, [5.43] * 3 + [90] * 3, "energy", ["energy-zero"],
                              {"energy-zero": 0.05}, rng, sigma=0.01,
                              extra={"detector_angle": 10.0})
    yield "energy detector angle with standard", make(
        6, [4.1, 4.1, 6.3, 90, 90, 90], "energy", ["energy-zero", "detector-angle"],
        {"energy-zero": 0.02, "detector-angle": 10.01}, rng, count=40, sigma=0.01,
        extra={"detector_angle": 10.0}, std={"system": 9, "cell": [5.4311946] * 3 + [90] * 3})
    yield "tof tzero difa", make(5, [5.1, 6.2, 7.3, 90, 90, 90], "tof", ["tzero", "difa"],
                                 {"tzero": 5.0, "difa": -3.0}, rng, sigma=0.5,
                                 extra={"difc": 10000.0, "compare": True})
    yield "tof difc with standard", make(
        9, [3.6] * 3 + [90] * 3, "tof", ["tzero", "difc"], {"tzero": 3.0, "difc": 10005.0}, rng,
        count=30, sigma=0.5, extra={"difc": 10000.0},
        std={"system": 9, "cell": [5.4311946] * 3 + [90] * 3})
    yield "cubic zero compare with radius", make(
        9, [5.43] * 3 + [90] * 3, "two_theta", ["zero"], {"zero": 0.0, "displacement": 0.1},
        rng, count=40, extra=dict(bb, compare=True))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(20270102)
    failures = 0
    for name, problem in cases(rng):
        path = os.path.join(work, name.replace(" ", "_") + ".json")
        with open(path, "w") as f:
            json.dump(problem, f)
        cpp = json.loads(subprocess.run([tool, path], check=True, capture_output=True,
                                        text=True).stdout)
        try:
            check(name, problem, cpp)
            print(f"ok   {name}: {len(problem['peaks'])} lines, {cpp.get('iterations')} iterations")
        except Mismatch as e:
            failures += 1
            print(f"FAIL {name}: {e}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
