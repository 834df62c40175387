#!/usr/bin/python3
"""An independent double-precision reference for latfit's regression diagnostics and figures
of merit.

Reads a data file (<name>.KVI, the card layout), refines the reciprocal tensor by the run's
weighted least squares in double precision (the Q correction, or up to ICORR zero cycles that
stop at a shift of 0.002 degrees or less), and then, in the linear model at the final zero,
forms per reflection the leverage (from an SVD of the weighted design), the standardized and
externally studentized residuals, Cook's distance and the deletion shift of the free cell
parameters -- the leave-one-out figures by refitting without each line, not by the identities
the program uses -- and de Wolff's M20 (and F30 with one wavelength) with the calculated lines
counted over the lattice. It prints them as JSON. A test-data tool: the program never runs it.

With ICORR > 0 the run's tensor comes from the last cycle, one zero step behind the least
squares at the final zero; the figures here are those of the least squares at the final zero,
so they differ from figures formed with the run's residuals by about that step.

  /usr/bin/python3 tests/tools/diagnostics_reference.py [--centring P|A|B|C|I|F|R] [--check] NAME.KVI

--check also verifies that the leverages sum to the number of parameters and that the refits
agree with the leave-one-out identities; it exits 1 if not (77 when numpy is missing).
"""
import argparse
import json
import math
import sys

try:
    import numpy as np
except ImportError:  # Debian's python3-numpy, for /usr/bin/python3
    print("numpy is missing (apt-get install python3-numpy)", file=sys.stderr)
    sys.exit(77)

TIES = {  # dependent element: (governing element or None for zero, factor); 0 = g11 ... 5 = g23
    1: {}, 2: {4: (None, 0), 5: (None, 0)}, 3: {3: (None, 0), 5: (None, 0)},
    4: {3: (None, 0), 4: (None, 0)}, 5: {3: (None, 0), 4: (None, 0), 5: (None, 0)},
    6: {1: (0, 1), 3: (None, 0), 4: (None, 0), 5: (None, 0)},
    7: {1: (0, 1), 3: (0, 0.5), 4: (None, 0), 5: (None, 0)},
    8: {1: (0, 1), 2: (0, 1), 4: (3, 1), 5: (3, 1)},
    9: {1: (0, 1), 2: (0, 1), 3: (None, 0), 4: (None, 0), 5: (None, 0)},
}
FREE_CELL = {1: "a b c alpha beta gamma", 2: "a b c gamma", 3: "a b c beta", 4: "a b c alpha",
             5: "a b c", 6: "a c", 7: "a c", 8: "a alpha", 9: "a"}
MERGE = 1e-6  # Q values closer than this fraction of Q are one line
MAXREF = 200


def fields(line, layout):
    """Fortran-style fields: (kind, width, implied decimals); 'X' skips. A comma inside a
    field ends it, and the next field starts after the comma; blanks are ignored."""
    pos, out = 0, []
    for kind, width, decimals in layout:
        text = line[pos:pos + width]
        if kind == "X":
            pos += width
            continue
        comma = text.find(",")
        if comma >= 0:
            text, pos = text[:comma], pos + comma + 1
        else:
            pos += width
        out.append(number(text, kind, decimals))
    return out


def number(text, kind, decimals):
    t = text.replace(" ", "").replace("\t", "")
    if not t:
        return 0 if kind == "I" else 0.0
    if kind == "I":
        return int(t)
    t = t.upper().replace("D", "E")
    mantissa, exponent = t, ""
    for i in range(1, len(t)):  # the exponent starts at E or at a sign after the digits
        if t[i] == "E" or (t[i] in "+-" and t[i - 1] != "E"):
            mantissa, exponent = t[:i], t[i:].lstrip("E")
            break
    value = float(mantissa)
    if "." not in mantissa:
        value /= 10 ** decimals
    value = value * 10 ** int(exponent) if exponent else value
    # A card's real is a 32-bit float; the fit from it is then in double.
    return float(np.float32(value))


def q_factor(wavelength):
    """4 / lambda**2 as the program holds it, in single precision."""
    lam = np.float32(wavelength)
    return float(np.float32(4) / (lam * lam))


def read_cards(path):
    lines = open(path, "rb").read().decode("latin-1").split("\r\n")
    icorr, isym, wavel, _, zero = fields(lines[1], [("I", 5, 0), ("I", 5, 0)] + [("F", 10, 5)] * 3)
    refl = []
    for line in lines[2:]:
        if line.startswith("\x1a"):
            break
        if not line.strip():
            continue
        h, k, l, tt, sig, lam = fields(line, [("X", 15, 0)] + [("F", 4, 0)] * 3 + [("F", 10, 6)] * 3)
        if tt <= 0:
            continue
        refl.append((h, k, l, tt, sig if sig > 0 else float(np.float32(0.1)),
                     q_factor(lam) if lam > 0 else q_factor(wavel)))
    return icorr, isym, zero, refl[:MAXREF]


def free_elements(isym):
    return [e for e in range(6) if e not in TIES[isym]]


def unfold(isym, x):
    g = np.zeros(6)
    g[free_elements(isym)] = x[:len(free_elements(isym))]
    for d, (gov, f) in TIES[isym].items():
        g[d] = f * g[gov] if gov is not None else 0.0
    return g


def observe(icorr, isym, refl, zero):
    """Design rows (unweighted), Q_obs, weights and correction columns at a zero."""
    hkl = np.array([r[:3] for r in refl])
    tt, sig, qf = (np.array([r[i] for r in refl]) for i in (3, 4, 5))
    t = tt - zero
    q = qf * np.sin(np.radians(t / 2)) ** 2
    s = np.sin(np.radians(t))
    v = (s * qf * math.pi / 360 * sig) ** 2
    v = np.where(v > 0, v, q * 1e-4 * q)
    h, k, l = hkl.T
    full = np.stack([h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l], axis=1)
    for d, (gov, f) in TIES[isym].items():
        if gov is not None:
            full[:, gov] += f * full[:, d]
    cols = [full[:, free_elements(isym)]]
    c = qf * s * s if icorr < 0 else qf * s
    if icorr != 0:
        cols.append(c[:, None])
    return np.hstack(cols), q, 1 / v, c, hkl


def refine(icorr, isym, refl, zero):
    cycles = icorr if icorr > 0 else 1
    while True:
        a, q, w, _, _ = observe(icorr, isym, refl, zero)
        root = np.sqrt(w)
        beta = np.linalg.lstsq(a * root[:, None], q * root, rcond=None)[0]
        if icorr <= 0:
            return beta, zero
        shift = beta[-1] / (math.pi / 360)
        zero += shift
        cycles -= 1
        if abs(shift) <= 0.002 or cycles == 0:
            return beta, zero


def cell(g):
    G = np.linalg.inv(np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]]))
    a, b, c = np.sqrt(np.diag(G))
    return {"a": a, "b": b, "c": c, "alpha": math.degrees(math.acos(G[1, 2] / (b * c))),
            "beta": math.degrees(math.acos(G[0, 2] / (a * c))),
            "gamma": math.degrees(math.acos(G[0, 1] / (a * b))), "V": math.sqrt(np.linalg.det(G))}


def allowed(centring, h, k, l):
    return {"P": np.ones_like(h, dtype=bool), "A": (k + l) % 2 == 0, "B": (h + l) % 2 == 0,
            "C": (h + k) % 2 == 0, "I": (h + k + l) % 2 == 0,
            "F": ((h + k) % 2 == 0) & ((h + l) % 2 == 0), "R": (-h + k + l) % 3 == 0}[centring]


def calculated_lines(g, q_max, centring):
    """Distinct Q = h g* h up to q_max over all integer h k l but 0 0 0, |h| <= a sqrt(q_max) ..."""
    limit = q_max * (1 + MERGE)
    G = np.linalg.inv(np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]]))
    bound = np.floor(np.sqrt(np.diag(G) * limit)).astype(int)
    ranges = [np.arange(-m, m + 1) for m in bound]
    h, k, l = (x.ravel() for x in np.meshgrid(*ranges, indexing="ij"))
    keep = ~((h == 0) & (k == 0) & (l == 0)) & allowed(centring, h, k, l)
    h, k, l = h[keep], k[keep], l[keep]
    q = g[0] * h * h + g[1] * k * k + g[2] * l * l + 2 * (g[3] * h * k + g[4] * h * l + g[5] * k * l)
    q = np.sort(q[q <= limit])
    out = []
    for v in q:
        if not out or v - out[-1] > MERGE * v:
            out.append(v)
    return out


def finite(x):
    return float(x) if x is not None and math.isfinite(x) else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("data_file")
    ap.add_argument("--centring", default="P", choices=list("PABCIFR"))
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()

    icorr, isym, zero, refl = read_cards(args.data_file)
    if isym not in TIES:
        sys.exit("invalid ISYM %d" % isym)
    beta_run, zero = refine(icorr, isym, refl, zero)
    a, q_obs, w, c, hkl = observe(icorr, isym, refl, zero)
    n, p = a.shape
    root = np.sqrt(w)
    x, y = a * root[:, None], q_obs * root

    # The linear model at the final zero, solved exactly; for ICORR <= 0 this is the run's fit.
    beta = np.linalg.lstsq(x, y, rcond=None)[0]
    g = unfold(isym, beta)
    r = y - x @ beta
    dof = n - p
    s = math.sqrt(r @ r / dof) if dof > 0 else float("nan")
    u = np.linalg.svd(x, full_matrices=False)[0]
    lev = np.sum(u * u, axis=1)
    base = cell(g)
    names = FREE_CELL[isym].split() + ["V"]

    rows, ok = [], True
    for i in range(n):
        row = {"hkl": [float(v) for v in hkl[i]], "leverage": float(lev[i]),
               "standardized": None, "rstudent": None, "cooks_distance": None, "deletion": None}
        if lev[i] <= 1 - 1e-9:
            if dof >= 1 and s > 0:
                row["standardized"] = finite(r[i] / (s * math.sqrt(1 - lev[i])))
            keep = np.arange(n) != i
            b_i = np.linalg.lstsq(x[keep], y[keep], rcond=None)[0]
            if dof >= 2 and s > 0:
                e = y[keep] - x[keep] @ b_i
                s_i = math.sqrt(e @ e / (dof - 1))
                row["rstudent"] = finite(r[i] / (s_i * math.sqrt(1 - lev[i])))
                moved = x @ (beta - b_i)
                row["cooks_distance"] = finite(moved @ moved / (p * s * s))
                if args.check:  # the identities the program uses, against the refit
                    s_i2 = (dof * s * s - r[i] ** 2 / (1 - lev[i])) / (dof - 1)
                    ident = r[i] / math.sqrt(s_i2 * (1 - lev[i]))
                    ok &= abs(ident - row["rstudent"]) <= 1e-6 * max(1.0, abs(ident))
            without = cell(unfold(isym, b_i))
            row["deletion"] = {k: finite(without[k] - base[k]) for k in names}
        rows.append(row)

    # M20 (and F30 with one wavelength) over the lines by Q, Q_calc as the run's table has it.
    q_calc = (a[:, :len(free_elements(isym))] @ beta[:len(free_elements(isym))]
              + (c * beta[-1] if icorr < 0 else 0))
    order = np.argsort(q_obs, kind="stable")
    nm = min(20, n)
    q_last = q_obs[order[nm - 1]]
    eps = np.mean(np.abs(q_obs - q_calc)[order[:nm]])
    n_calc = len(calculated_lines(g, q_last, args.centring))
    m20 = {"lines": nm, "value": finite(q_last / (2 * eps * n_calc)), "q_last": float(q_last),
           "mean_abs_delta_q": float(eps), "calculated_lines": n_calc}
    f30 = None
    qf = np.array([rr[5] for rr in refl])
    if np.all(qf == qf[0]):
        nf = min(30, n)
        sin_calc = np.sqrt(np.clip(q_calc / qf, 0, 1))
        tt_true = np.array([rr[3] for rr in refl]) - zero
        dtt = np.abs(tt_true - 2 * np.degrees(np.arcsin(sin_calc)))[order[:nf]].mean()
        n_poss = len(calculated_lines(g, q_obs[order[nf - 1]], args.centring))
        f30 = {"lines": nf, "value": finite(nf / (dtt * n_poss)), "mean_abs_delta_two_theta": float(dtt),
               "possible_lines": n_poss}

    out = {"data_file": args.data_file, "isym": isym, "icorr": icorr, "zero": zero, "n": n, "p": p,
           "error_of_fit": finite(s), "reciprocal_tensor": [float(v) for v in g],
           "run_reciprocal_tensor": [float(v) for v in unfold(isym, beta_run)],
           "leverage_sum": float(lev.sum()), "reflections": rows, "m20": m20, "f30": f30,
           "centring": args.centring}
    json.dump(out, sys.stdout, indent=1, allow_nan=False)
    print()
    if args.check:
        ok &= abs(lev.sum() - p) <= 1e-9 and bool(np.all((lev >= -1e-12) & (lev <= 1 + 1e-12)))
        if not ok:
            print("check failed: leverage sum %.12g, p %d" % (lev.sum(), p), file=sys.stderr)
            sys.exit(1)


if __name__ == "__main__":
    main()
