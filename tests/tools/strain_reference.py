#!/usr/bin/env python3
"""An independent numpy/scipy implementation of the strain and equation-of-state figures,
written from the formulas, against latfit's (through tests/tools/strain_results.cpp).

  strain_reference.py STRAIN_RESULTS WORK_DIR

It writes synthetic series with known answers to WORK_DIR (a monoclinic cell whose principal
axes rotate by a known angle; an orthorhombic cell with one negative expansivity; a V(P) drawn
from a 3rd-order Birch-Murnaghan with known V0, K0, K'), has latfit compute them weighted and
unweighted, computes every figure here by other routes (the orthogonalisation as the Cholesky
factor of the metric tensor, derivatives by complex steps, the covariance as one Jacobian of all
rows' strains in all cells, fits by SVD and scipy's MINPACK), and requires agreement to 1e-8.
It also checks the truths: noise-free series give the known strains, rates and axis angles, and
noisy ones recover them within 2 s.u. Exit 0 when all agree, 1 otherwise, 77 without numpy or
scipy.
"""
import itertools
import json
import math
import os
import subprocess
import sys

try:
    import numpy as np
    import scipy.linalg
    import scipy.optimize
    import scipy.special
    import scipy.stats
except ImportError:
    sys.exit(77)

TOLERANCE = 1e-8
H = 1e-30  # the complex step
failures = []
largest = [0.0, ""]  # the largest relative difference seen, and where


def check(name, ours, theirs, tolerance=TOLERANCE):
    """Elementwise |ours - theirs| <= tolerance * max(|theirs|, 1e-6 * max|theirs|)."""
    ours = np.asarray(ours, dtype=float)
    theirs = np.asarray(theirs, dtype=float)
    if ours.shape != theirs.shape:
        failures.append("%s: shape %s, latfit %s" % (name, theirs.shape, ours.shape))
        return
    scale = np.max(np.abs(theirs)) if theirs.size else 0.0
    floor = max(1e-6 * scale, 1e-300)
    bound = tolerance * np.maximum(np.abs(theirs), floor)
    relative = np.abs(ours - theirs) / np.maximum(np.abs(theirs), floor)
    if relative.size and np.nanmax(relative) > largest[0]:
        largest[:] = [float(np.nanmax(relative)), name]
    bad = np.abs(ours - theirs) > bound
    if np.any(bad):
        i = np.unravel_index(np.argmax(np.abs(ours - theirs) - bound), ours.shape)
        failures.append("%s%s: latfit %r, reference %r" % (name, list(i), ours[i], theirs[i]))


def truth(name, ok, detail=""):
    if not ok:
        failures.append("truth: %s %s" % (name, detail))


# ---- cells, strains and their derivatives -------------------------------------------------

def metric(p):
    a, b, c = p[0], p[1], p[2]
    ca, cb, cg = (np.cos(np.radians(1.0) * x) for x in p[3:6])
    return np.array([[a * a, a * b * cg, a * c * cb],
                     [a * b * cg, b * b, b * c * ca],
                     [a * c * cb, b * c * ca, c * c]])


def upper_factor(g):
    """The upper-triangular M with positive diagonal and M^T M = G, by hand (complex steps)."""
    m00 = np.sqrt(g[0, 0])
    m01 = g[0, 1] / m00
    m02 = g[0, 2] / m00
    m11 = np.sqrt(g[1, 1] - m01 * m01)
    m12 = (g[1, 2] - m01 * m02) / m11
    m22 = np.sqrt(g[2, 2] - m02 * m02 - m12 * m12)
    z = 0 * m00
    return np.array([[m00, m01, m02], [z, m11, m12], [z, z, m22]])


def strain_tensor(p, p0, kind):
    m, m0 = upper_factor(metric(p)), upper_factor(metric(p0))
    f = m @ np.linalg.inv(m0)
    eye = np.eye(3)
    if kind == "lagrangian":
        return 0.5 * (f.T @ f - eye)
    if kind == "eulerian":
        fi = np.linalg.inv(f)
        return 0.5 * (eye - fi.T @ fi)
    return 0.5 * (f + f.T) - eye


PAIRS = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]


def components(e):
    return np.array([e[i, j] for i, j in PAIRS])


def volume(p):
    return np.sqrt(np.linalg.det(metric(p)))


def complex_gradient(function, p):
    """d function / d p by complex steps, one column a parameter."""
    columns = []
    for i in range(len(p)):
        q = np.array(p, dtype=complex)
        q[i] += 1j * H
        columns.append(np.imag(function(q)) / H)
    return np.array(columns).T


# ---- the series -----------------------------------------------------------------------------

def nearest_direction(axis, cell, largest=6, tolerance=2.0):
    m = upper_factor(metric(cell)).real
    nearest, simplest, simplest_sum = ((1, 0, 0), 180.0), None, 0
    for u in range(-largest, largest + 1):
        for v in range(-largest, largest + 1):
            for w in range(-largest, largest + 1):
                if math.gcd(math.gcd(abs(u), abs(v)), abs(w)) != 1:
                    continue
                r = m @ np.array([u, v, w], dtype=float)
                cosine = r @ axis / (np.linalg.norm(r) * np.linalg.norm(axis))
                if not cosine > 0:
                    continue
                angle = math.degrees(math.acos(min(1.0, cosine)))
                if angle < nearest[1]:
                    nearest = ((u, v, w), angle)
                s = abs(u) + abs(v) + abs(w)
                if angle <= tolerance and (simplest is None or s < simplest_sum or
                                           (s == simplest_sum and angle < simplest[1])):
                    simplest, simplest_sum = ((u, v, w), angle), s
    return simplest if simplest is not None else nearest


def series_reference(cells, covariances, reference, kind):
    n = len(cells)
    rows = []
    strains = [components(strain_tensor(c, cells[reference], kind)) for c in cells]
    strains[reference] = np.zeros(6)
    order = [k for k in range(n) if k != reference]
    axes = [None] * n
    principal = [np.zeros(3) for _ in range(n)]
    previous = None
    for k in order:
        t = np.zeros((3, 3))
        for (i, j), s in zip(PAIRS, strains[k]):
            t[i, j] = t[j, i] = s
        values, vectors = np.linalg.eigh(t)
        vectors = vectors.T
        pick = (0, 1, 2)
        if previous is not None:
            best = -1.0
            for trial in itertools.permutations(range(3)):
                overlap = sum(abs(previous[i] @ vectors[trial[i]]) for i in range(3))
                if overlap > best + 1e-12:
                    best, pick = overlap, trial
        chosen = []
        for i in range(3):
            v = vectors[pick[i]].copy()
            if previous is not None:
                sign = -1.0 if previous[i] @ v < 0 else 1.0
            else:
                sign = -1.0 if v[np.argmax(np.abs(v))] < 0 else 1.0
            chosen.append(sign * v)
        axes[k] = np.array(chosen)
        principal[k] = np.array([values[pick[i]] for i in range(3)])
        previous = axes[k]
    after = [k for k in order if k > reference]
    neighbour = after[0] if after else order[-1]
    axes[reference] = axes[neighbour]
    # One Jacobian of every row's six components in every cell's six parameters.
    has_cov = all(c is not None for c in covariances)
    big = np.zeros((6 * n, 6 * n))
    if has_cov:
        for m in range(n):
            def all_strains(q, m=m):
                cs = [np.array(c, dtype=complex) for c in cells]
                cs[m] = q
                return np.concatenate([components(strain_tensor(cs[k], cs[reference], kind))
                                       for k in range(n)])
            big[:, 6 * m:6 * m + 6] = complex_gradient(all_strains, np.array(cells[m]))
        cov_all = scipy.linalg.block_diag(*covariances)
        strain_cov = big @ cov_all @ big.T
    else:
        strain_cov = np.zeros((6 * n, 6 * n))
    gradient = np.zeros((3 * n, 6 * n))
    for k in range(n):
        for i in range(3):
            v = axes[k][i]
            gradient[3 * k + i, 6 * k:6 * k + 6] = [v[a] * v[b] * (1 if a == b else 2)
                                                    for a, b in PAIRS]
    principal_cov = gradient @ strain_cov @ gradient.T
    for k in range(n):
        frame = cells[k] if kind == "eulerian" else cells[reference]
        g = complex_gradient(lambda q: np.array([volume(q)]), np.array(cells[k]))[0]
        rows.append({
            "strain": strains[k], "principal": principal[k], "axis": axes[k],
            "direction": [nearest_direction(axes[k][i], frame) for i in range(3)],
            "volume": volume(np.array(cells[k])).real,
            "volume_variance": g @ covariances[k] @ g if has_cov else 0.0})
    return rows, strain_cov, principal_cov


# ---- fits -----------------------------------------------------------------------------------

def svd_least_squares(a, b):
    """x of min |a x - b|, (a^T a)^-1 and the residual sum of squares, by SVD."""
    u, s, vt = np.linalg.svd(a, full_matrices=False)
    x = vt.T @ ((u.T @ b) / s)
    inverse = (vt.T / s ** 2) @ vt
    r = b - a @ x
    return x, inverse, float(r @ r)


def polish(residual, q):
    """Gauss-Newton steps with complex-step Jacobians after MINPACK, to full precision."""
    for _ in range(20):
        jac = -np.array([np.imag(residual(q + 1j * H * np.eye(len(q))[i])) / H
                         for i in range(len(q))]).T
        step = np.linalg.lstsq(jac, -residual(q).real, rcond=None)[0]
        q = q - step
        if np.max(np.abs(step) / np.abs(q)) < 4e-16:
            break
    return q


def finish(inverse, chi_square, dof, weighted):
    if dof > 0:
        return inverse * chi_square / dof
    return inverse if weighted else np.full(inverse.shape, np.nan)


def polynomial_reference(x, y, reference, cov, degree, factor):
    """Weighted (cov given): through the reference, y = c1 (x - xr) + c2 (x^2 - xr^2)."""
    x, y = np.asarray(x, float), np.asarray(y, float)
    xr = x[reference]
    if cov is not None and cov.shape[0] == len(x) - 1:
        keep = [k for k in range(len(x)) if k != reference]
        xs, ys = x[keep], y[keep]
        a = np.column_stack([xs ** j - xr ** j for j in range(1, degree + 1)])
        lower = scipy.linalg.cholesky(cov, lower=True)
        aw = scipy.linalg.solve_triangular(lower, a, lower=True)
        bw = scipy.linalg.solve_triangular(lower, ys, lower=True)
        beta, inverse, chi2 = svd_least_squares(aw, bw)
        dof = len(ys) - degree
        cb = finish(inverse, chi2, dof, True)
        t = np.zeros((degree + 1, degree))
        for j in range(1, degree + 1):
            t[0, j - 1] = -xr ** j
            t[j, j - 1] = 1.0
        c, cc = t @ beta, t @ cb @ t.T
        weighted = True
    elif cov is not None:  # diagonal weights over every row
        a = np.column_stack([x ** j for j in range(degree + 1)])
        w = 1.0 / np.sqrt(np.diag(cov))
        c, inverse, chi2 = svd_least_squares(a * w[:, None], y * w)
        dof = len(x) - degree - 1
        cc = finish(inverse, chi2, dof, True)
        weighted = True
    else:
        a = np.column_stack([x ** j for j in range(degree + 1)])
        c, inverse, chi2 = svd_least_squares(a, y)
        dof = len(x) - degree - 1
        cc = finish(inverse, chi2, dof, False)
        weighted = False
    if degree == 1:
        c, cc = np.append(c, 0.0), np.pad(cc, ((0, 1), (0, 1)))

    def rate(at):
        g = np.array([0.0, 1.0, 2.0 * at])
        return factor * (c[1] + 2 * c[2] * at), abs(factor) * math.sqrt(g @ cc @ g)
    m = degree + 1
    return {"parameter": c[:m], "covariance": cc[:m, :m], "chi_square": chi2,
            "degrees_of_freedom": dof, "weighted": weighted,
            "rate_at_row": [rate(at) for at in x], "mean_x": float(np.mean(x)),
            "rate_at_mean": rate(float(np.mean(x)))}


def empirical_reference(p, y, reference, cov, pc):
    p, y = np.asarray(p, float), np.asarray(y, float)
    t = p - pc
    tr = t[reference]

    def power(tt, nu):
        return np.where(tt > 0, np.abs(tt) ** nu, 0.0)
    if cov is not None:
        keep = [k for k in range(len(p)) if k != reference]
        ts, ys = t[keep], y[keep]
        lower = scipy.linalg.cholesky(cov, lower=True)

        def residual(q):
            return scipy.linalg.solve_triangular(
                lower, ys - q[0] * (power(ts, q[1]) - power(tr, q[1])), lower=True)
    else:
        ts, ys = t, y

        def residual(q):
            return ys - q[0] - q[1] * power(ts, q[2])
    # A start from a coarse scan of nu (the fit's own grid is finer).
    best = None
    for nu in np.linspace(0.05, 1.5, 30):
        if cov is not None:
            col = power(ts, nu) - power(tr, nu)
            lam = float(col @ ys / (col @ col))
            q = np.array([lam, nu])
        else:
            a = np.column_stack([np.ones_like(ts), power(ts, nu)])
            e0, lam = np.linalg.lstsq(a, ys, rcond=None)[0]
            q = np.array([e0, lam, nu])
        cost = float(residual(q) @ residual(q))
        if best is None or cost < best[0]:
            best = (cost, q)
    solved = scipy.optimize.least_squares(residual, best[1], method="lm", xtol=1e-15,
                                          ftol=1e-15, gtol=1e-15, max_nfev=100000)
    q = polish(residual, solved.x)
    # The Jacobian at the solution by complex steps through the same residual.
    jac = -np.array([np.imag(residual(q + 1j * H * np.eye(len(q))[i])) / H
                     for i in range(len(q))]).T
    r = residual(q)
    chi2 = float(r @ r)
    _, inverse, _ = svd_least_squares(jac, r)
    dof = len(ys) - len(q)
    cc = finish(inverse, chi2, dof, cov is not None)
    lam, nu = q[-2], q[-1]
    li, ni = len(q) - 2, len(q) - 1

    def rate(at):
        tt = at - pc
        if tt <= 0:
            return None
        g = np.zeros(len(q))
        g[li] = nu * tt ** (nu - 1)
        g[ni] = lam * tt ** (nu - 1) * (1 + nu * math.log(tt))
        return -1e3 * lam * nu * tt ** (nu - 1), 1e3 * math.sqrt(g @ cc @ g)
    return {"parameter": q, "covariance": cc, "chi_square": chi2, "degrees_of_freedom": dof,
            "weighted": cov is not None, "rate_at_row": [rate(at) for at in p],
            "mean_x": float(np.mean(p)), "rate_at_mean": rate(float(np.mean(p)))}


# ---- equations of state ---------------------------------------------------------------------

def eos_pressure(model, v, v0, k0, kp):
    if model == "Birch-Murnaghan 2nd order":
        kp = 4.0
        model = "Birch-Murnaghan 3rd order"
    if model == "Birch-Murnaghan 3rd order":
        r = v0 / v
        return 1.5 * k0 * (r ** (7 / 3) - r ** (5 / 3)) * (1 + 0.75 * (kp - 4) * (r ** (2 / 3) - 1))
    if model == "Vinet":
        x = (v / v0) ** (1 / 3)
        return 3 * k0 * (1 - x) / x ** 2 * np.exp(1.5 * (kp - 1) * (1 - x))
    return k0 / kp * ((v0 / v) ** kp - 1)


MODELS = ["Birch-Murnaghan 2nd order", "Birch-Murnaghan 3rd order", "Vinet", "Murnaghan"]


def eos_reference(model, v, sv, p, sp, weighted, pc=0.0, v0_held=None):
    v, sv, p, sp = (np.asarray(z, float) for z in (v, sv, p, sp))
    names = ([] if v0_held is not None else ["v0"]) + ["k0"] + \
        ([] if model == "Birch-Murnaghan 2nd order" else ["k_prime"])

    def full(q):
        d = {"v0": v0_held, "k_prime": 4.0}
        d.update(zip(names, q))
        return d["v0"], d["k0"], d["k_prime"]

    def model_p(q, vv=v):
        return pc + eos_pressure(model, vv, *full(q))
    q = np.array([{"v0": max(v) * 1.0001, "k0": 100.0, "k_prime": 4.0}[n] for n in names])
    sigma = np.ones_like(p)
    weighted = weighted and bool(np.all((sv > 0) | (sp > 0)))
    for iteration in range(300):
        solved = scipy.optimize.least_squares(lambda qq: (p - model_p(qq)) / sigma, q,
                                              method="lm", xtol=1e-15, ftol=1e-15, gtol=1e-15,
                                              max_nfev=100000)
        new = polish(lambda qq: (p - model_p(qq)) / sigma, solved.x)
        change = np.max(np.abs(new - q) / np.abs(q))
        q = new
        if not weighted or (iteration > 0 and change < 1e-13):
            break
        dpdv = np.imag(model_p(q, v + 1j * H)) / H
        sigma = np.sqrt(sp ** 2 + (dpdv * sv) ** 2)
    jac = np.array([np.imag(model_p(q + 1j * H * np.eye(len(q))[i])) / H
                    for i in range(len(q))]).T / sigma[:, None]
    r = (p - model_p(q)) / sigma
    chi2 = float(r @ r)
    _, inverse, _ = svd_least_squares(jac, r)
    dof = len(p) - len(q)
    cc = finish(inverse, chi2, dof, weighted)
    out = {"model": model, "chi_square": chi2, "degrees_of_freedom": dof, "weighted": weighted}
    values = dict(zip(["v0", "k0", "k_prime"], full(q)))
    for name in ["v0", "k0", "k_prime"]:
        out[name] = {"value": values[name],
                     "su": math.sqrt(cc[names.index(name), names.index(name)])
                     if name in names else None}
    corr = np.eye(3)
    for i, a in enumerate(names):
        for j, b in enumerate(names):
            if i != j:
                corr[["v0", "k0", "k_prime"].index(a), ["v0", "k0", "k_prime"].index(b)] = \
                    cc[i, j] / math.sqrt(cc[i, i] * cc[j, j])
    out["correlation"] = corr
    return out


# ---- synthetic series -----------------------------------------------------------------------

NAMES = ["a", "b", "c", "alpha", "beta", "gamma"]


def cell_of_metric(g):
    a, b, c = np.sqrt(np.diag(g))
    return [a, b, c, math.degrees(math.acos(g[1, 2] / (b * c))),
            math.degrees(math.acos(g[0, 2] / (a * c))), math.degrees(math.acos(g[0, 1] / (a * b)))]


def write_table(path, x_name, x, cells, sus, cov_pairs, extra=None):
    """cells with s.u.s (None for none, 0 for a fixed angle: left empty) and covariances."""
    header = [x_name] + (list(extra) if extra else []) + NAMES
    if sus is not None:
        header += [n + "_su" for n in NAMES]
        header += ["cov_%s_%s" % (NAMES[i], NAMES[j]) for i, j in cov_pairs]
    lines = [",".join(header)]
    for k, cell in enumerate(cells):
        fields = [repr(float(x[k]))] + ([repr(float(extra[e][k])) for e in extra] if extra else [])
        fields += [repr(float(v)) for v in cell]
        if sus is not None:
            cov = sus[k]
            fields += ["" if cov[i, i] == 0 else repr(math.sqrt(cov[i, i])) for i in range(6)]
            fields += [repr(float(cov[i, j])) for i, j in cov_pairs]
        lines.append(",".join(fields))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def noisy(cells, cov, rng):
    return [np.array(c) + rng.multivariate_normal(np.zeros(6), cov, method="eigh")
            for c in cells]


def monoclinic_series(noise, rng):
    """b unique: the principal axes in the ac plane (the frame's xz plane) turn by OMEGA per K."""
    ref = np.array([5.2, 7.1, 8.3, 90.0, 104.5, 90.0])
    m0 = upper_factor(metric(ref)).real
    temps = np.arange(100.0, 401.0, 25.0)
    cells, angles = [], []
    for t in temps:
        dt = t - temps[0]
        theta = THETA0 + OMEGA * dt
        rot = np.array([[math.cos(theta), 0, -math.sin(theta)], [0, 1, 0],
                        [math.sin(theta), 0, math.cos(theta)]])
        e = rot @ np.diag([MONO_RATES[0] * dt, MONO_RATES[1] * dt, MONO_RATES[2] * dt]) @ rot.T
        cells.append(cell_of_metric(m0.T @ (np.eye(3) + 2 * e) @ m0))
        angles.append(theta)
    sd = np.array([2e-4, 2e-4, 3e-4, 0.0, 0.005, 0.0])
    cov = np.diag(sd ** 2)
    cov[0, 2] = cov[2, 0] = 0.3 * sd[0] * sd[2]
    cov[0, 4] = cov[4, 0] = -0.2 * sd[0] * sd[4]
    cov[2, 4] = cov[4, 2] = 0.25 * sd[2] * sd[4]
    if noise:
        cells = noisy(cells, cov, rng)
    return temps, cells, cov, angles


THETA0, OMEGA = 0.3, 0.002  # rad, rad per K
MONO_RATES = [40e-6, -8e-6, 12e-6]
ORTHO_RATES = [30e-6, -12e-6, 8e-6]


def orthorhombic_series(noise, rng):
    ref = np.array([5.0, 6.0, 7.0])
    temps = np.arange(100.0, 401.0, 20.0)
    cells = [list(ref * np.sqrt(1 + 2 * np.array(ORTHO_RATES) * (t - temps[0]))) + [90.0] * 3
             for t in temps]
    cov = np.diag([1e-4 ** 2, 1.2e-4 ** 2, 1.4e-4 ** 2, 0, 0, 0])
    if noise:
        cells = noisy(cells, cov, rng)
    return temps, cells, cov


V0, K0, KP = 210.0, 80.0, 5.5


def birch_murnaghan_series(noise, rng):
    pressures = np.arange(0.0, 8.01, 0.5)
    vs = [scipy.optimize.brentq(lambda v: eos_pressure(MODELS[1], v, V0, K0, KP) - p, 100, 211)
          if p > 0 else V0 for p in pressures]
    cells = [[5.0 * (v / V0) ** 0.30, 6.0 * (v / V0) ** 0.33, 7.0 * (v / V0) ** 0.37, 90, 90, 90]
             for v in vs]
    cov = np.diag([2e-4 ** 2, 2e-4 ** 2, 2e-4 ** 2, 0, 0, 0])
    sp = np.full(len(pressures), 0.02)
    if noise:
        cells = noisy(cells, cov, rng)
        pressures = pressures + rng.normal(0.0, 0.02, len(pressures))
    return pressures, sp, cells, cov


# ---- running and comparing ------------------------------------------------------------------

def run(tool, *args):
    done = subprocess.run([tool] + [str(a) for a in args], capture_output=True, text=True)
    if done.returncode != 0:
        failures.append("%s: exit %d: %s" % (" ".join(map(str, args)), done.returncode,
                                              done.stderr.strip()))
        return None
    return json.loads(done.stdout)


def compare_fit(name, ours, ref, exact):
    """`exact`: a noise-free series, whose residuals and s.u.s are rounding alone."""
    check(name + ".parameter", ours["parameter"], ref["parameter"])
    if not exact:
        check(name + ".covariance", ours["covariance"], ref["covariance"])
        check(name + ".chi_square", ours["chi_square"], ref["chi_square"])
    truth(name + ".dof", ours["degrees_of_freedom"] == ref["degrees_of_freedom"])
    truth(name + ".weighted", ours["weighted"] == ref["weighted"])
    for k, (o, r) in enumerate(zip(ours["rate_at_row"], ref["rate_at_row"])):
        truth(name + ".rate null", (o is None) == (r is None), str(k))
        if o is not None and r is not None:
            check("%s.rate[%d]" % (name, k), [o["value"], o["su"]][:1 if exact else 2],
                  list(r)[:1 if exact else 2])
    if ref["rate_at_mean"] is not None:
        check(name + ".rate_at_mean",
              [ours["rate_at_mean"]["value"], ours["rate_at_mean"]["su"]][:1 if exact else 2],
              list(ref["rate_at_mean"])[:1 if exact else 2])


def compare_strain(tool, label, path, x, cells, covs, kind="lagrangian", weights="propagated",
                   model="linear", reference=0, x_kind="temperature", pc=0.0, exact=False):
    ours = run(tool, "strain", path, "--x", "x", "--kind", x_kind, "--strain", kind,
               "--weights", weights, "--model", model, "--reference", reference + 1,
               "--pc", pc)
    if ours is None:
        return None
    rows, strain_cov, principal_cov = series_reference(cells, covs, reference, kind)
    for k, (o, r) in enumerate(zip(ours["rows"], rows)):
        check("%s.row%d.strain" % (label, k), o["strain"], r["strain"])
        check("%s.row%d.principal" % (label, k), o["principal"], r["principal"])
        check("%s.row%d.axis" % (label, k), o["axis"], r["axis"])
        check("%s.row%d.volume" % (label, k), o["volume"], r["volume"])
        check("%s.row%d.volume_variance" % (label, k), o["volume_variance"], r["volume_variance"])
        for i in range(3):
            truth("%s.row%d.uvw%d" % (label, k, i),
                  tuple(o["direction"][i]["uvw"]) == tuple(r["direction"][i][0]),
                  "%s vs %s" % (o["direction"][i], r["direction"][i]))
    check(label + ".strain_covariance", ours["strain_covariance"], strain_cov)
    check(label + ".principal_covariance", ours["principal_covariance"], principal_cov)
    weighted = weights != "none" and covs[0] is not None
    n = len(cells)
    keep = [k for k in range(n) if k != reference]
    factor = 1e6 if x_kind == "temperature" else -1e3
    for i in range(3):
        y = [r["principal"][i] for r in rows]
        cov = principal_cov[np.ix_([3 * k + i for k in keep], [3 * k + i for k in keep])] \
            if weighted else None
        if model == "empirical":
            ref = empirical_reference(x, y, reference, cov, pc)
        else:
            ref = polynomial_reference(x, y, reference, cov, 2 if model == "quadratic" else 1,
                                       factor)
        compare_fit("%s.fit%d" % (label, i), ours["fits"][i], ref, exact)
    if model != "empirical":
        vy = [r["volume"] for r in rows]
        vcov = np.diag([r["volume_variance"] for r in rows]) if weighted else None
        ref = polynomial_reference(x, vy, reference, vcov, 2 if model == "quadratic" else 1,
                                   factor / rows[reference]["volume"])
        compare_fit(label + ".volume_fit", ours["volume_fit"], ref, exact)
    return ours


def compare_eos(tool, label, path, v, sv, p, sp, weights="propagated", pc=0.0, v0=None,
                cells=None, cov=None):
    args = ["eos", path, "--x", "x", "--x-su", "x_su", "--weights", weights, "--pc", pc]
    if v0 is not None:
        args += ["--v0", v0]
    ours = run(tool, *args)
    if ours is None:
        return None
    compare_eos_models(label, ours["volume"], v, sv, p, sp, weights, pc, v0)
    if cells is not None:  # the axes' cubes, V0 free
        for axis in range(3):
            cubes = [c[axis] ** 3 for c in cells]
            cube_su = [3 * c[axis] ** 2 * math.sqrt(cov[axis, axis]) for c in cells]
            compare_eos_models("%s.axis%d" % (label, axis), ours["axes"][axis], cubes, cube_su,
                               p, sp, weights, pc, None)
    return ours


def compare_eos_models(label, ours, v, sv, p, sp, weights, pc, v0):
    refs = {}
    for m, o in zip(MODELS, ours["models"]):
        r = eos_reference(m, v, sv, p, sp, weights != "none", pc, v0)
        refs[m] = r
        for name in ["v0", "k0", "k_prime"]:
            check("%s.%s.%s" % (label, m, name), o[name]["value"], r[name]["value"])
            truth("%s.%s.%s.su null" % (label, m, name), (o[name]["su"] is None) ==
                  (r[name]["su"] is None))
            if r[name]["su"] is not None:
                check("%s.%s.%s.su" % (label, m, name), o[name]["su"], r[name]["su"])
        check("%s.%s.correlation" % (label, m), o["correlation"], r["correlation"])
        check("%s.%s.chi_square" % (label, m), o["chi_square"], r["chi_square"])
    truth(label + ".f_test given", "f_test" in ours)
    if "f_test" in ours:
        second, third = refs[MODELS[0]], refs[MODELS[1]]
        d2 = third["degrees_of_freedom"]
        f = (second["chi_square"] - third["chi_square"]) / (third["chi_square"] / d2)
        check(label + ".f", ours["f_test"]["f"], f)
        check(label + ".p", ours["f_test"]["p_value"], scipy.stats.f.sf(f, 1, d2))


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    rng = np.random.default_rng(20270102)

    # Monoclinic, noise-free: the strains, rates and axis angles are the construction's.
    temps, cells, cov, angles = monoclinic_series(False, rng)
    path = os.path.join(work, "monoclinic_exact.csv")
    write_table(path, "x", temps, cells, [cov] * len(cells), [(0, 2), (0, 4), (2, 4)])
    ours = compare_strain(tool, "monoclinic_exact", path, temps, cells, [cov] * len(cells),
                          weights="none", exact=True)
    if ours:
        for k in range(1, len(cells)):
            # The axis labelled 1 (the largest strain) lies at theta from x in the xz plane.
            axis = np.array(ours["rows"][k]["axis"][2])
            angle = math.atan2(axis[2], axis[0])
            truth("monoclinic axis angle row %d" % k, abs(angle - angles[k]) < 1e-9,
                  "%r vs %r" % (angle, angles[k]))
        for i, rate in enumerate(sorted(MONO_RATES)):
            truth("monoclinic rate %d" % i,
                  abs(ours["fits"][i]["rate_at_mean"]["value"] - rate * 1e6) < 1e-7,
                  str(ours["fits"][i]["rate_at_mean"]))

    # Monoclinic with noise: every strain kind, weighted and unweighted, linear and quadratic.
    temps, cells, cov, angles = monoclinic_series(True, rng)
    path = os.path.join(work, "monoclinic.csv")
    write_table(path, "x", temps, cells, [cov] * len(cells), [(0, 2), (0, 4), (2, 4)])
    for kind in ["lagrangian", "eulerian", "infinitesimal"]:
        for weights in ["propagated", "none"]:
            ours = compare_strain(tool, "monoclinic.%s.%s" % (kind, weights), path, temps, cells,
                                  [cov] * len(cells), kind=kind, weights=weights)
            if ours and kind == "lagrangian" and weights == "propagated":
                for i, rate in enumerate(sorted(MONO_RATES)):
                    got = ours["fits"][i]["rate_at_mean"]
                    truth("monoclinic noisy rate %d within 2 s.u." % i,
                          abs(got["value"] - rate * 1e6) < 2 * got["su"], str(got))
    compare_strain(tool, "monoclinic.quadratic", path, temps, cells, [cov] * len(cells),
                   model="quadratic")
    compare_strain(tool, "monoclinic.reference7", path, temps, cells, [cov] * len(cells),
                   reference=6)

    # Orthorhombic with a negative expansivity along b; s.u.s only.
    temps, cells, cov = orthorhombic_series(True, rng)
    path = os.path.join(work, "orthorhombic.csv")
    write_table(path, "x", temps, cells, [cov] * len(cells), [])
    for weights in ["propagated", "none"]:
        ours = compare_strain(tool, "orthorhombic." + weights, path, temps, cells,
                              [cov] * len(cells), weights=weights)
        if ours:
            for i, rate in enumerate(sorted(ORTHO_RATES)):
                got = ours["fits"][i]["rate_at_mean"]
                truth("orthorhombic rate %d within 2 s.u." % i,
                      abs(got["value"] - rate * 1e6) < 2 * got["su"], str(got))
    path = os.path.join(work, "orthorhombic_no_su.csv")
    write_table(path, "x", temps, cells, None, [])
    compare_strain(tool, "orthorhombic.no_su", path, temps, cells, [None] * len(cells))

    # V(P) from a 3rd-order Birch-Murnaghan.
    pressures, sp, cells, cov = birch_murnaghan_series(True, rng)
    path = os.path.join(work, "birch_murnaghan.csv")
    write_table(path, "x", pressures, cells, [cov] * len(cells), [], extra={"x_su": sp})
    rows, _, _ = series_reference(cells, [cov] * len(cells), 0, "lagrangian")
    v = [r["volume"] for r in rows]
    sv = [math.sqrt(r["volume_variance"]) for r in rows]
    for weights in ["propagated", "none"]:
        ours = compare_eos(tool, "eos." + weights, path, v, sv, pressures, sp, weights=weights,
                           cells=cells, cov=cov)
        if ours and weights == "propagated":
            third = ours["volume"]["models"][1]
            for name, known in [("v0", V0), ("k0", K0), ("k_prime", KP)]:
                truth("BM3 %s within 2 s.u." % name,
                      abs(third[name]["value"] - known) < 2 * third[name]["su"], str(third[name]))
        for weights_strain in [weights]:
            compare_strain(tool, "pressure.linear." + weights, path, pressures, cells,
                           [cov] * len(cells), weights=weights_strain, x_kind="pressure")
            compare_strain(tool, "pressure.empirical." + weights, path, pressures, cells,
                           [cov] * len(cells), weights=weights_strain, x_kind="pressure",
                           model="empirical", pc=-0.25)
    compare_eos(tool, "eos.pc", path, v, sv, pressures, sp, pc=-0.25)
    compare_eos(tool, "eos.v0", path, v, sv, pressures, sp, v0=210.0)

    # The regularized incomplete beta and the F distribution against scipy.
    cases = [(0.5, 3.5, 0.2), (0.5, 7.0, 0.9), (2.5, 1.5, 0.5), (1.0, 1.0, 0.3), (10, 20, 0.4),
             (0.5, 0.5, 0.999), (50, 2.5, 0.97), (3, 40, 0.01)]
    beta = run(tool, "beta", *[z for case in cases for z in case])
    if beta:
        for (a, b, x), o in zip(cases, beta):
            check("betainc(%g,%g,%g)" % (a, b, x), o["beta"], scipy.special.betainc(a, b, x),
                  1e-12)
            check("f.cdf(%g,%g,%g)" % (a, b, x), o["f_cdf"],
                  scipy.stats.f.cdf(x / (1 - x), 2 * a, 2 * b), 1e-12)

    for f in failures:
        print("FAIL", f)
    print("largest relative difference %.3g (%s)" % tuple(largest))
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
