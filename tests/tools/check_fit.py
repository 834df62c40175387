#!/usr/bin/env python3
"""An independent double-precision check of a latfit run, for confirming golden files.

Reads <name>.KVI, refines the reciprocal tensor (and the correction) by the same weighted
least squares in double precision, and prints the direct cell and 2-theta-calc per reflection
next to the figures the run printed in <name>.KVO.  It is a test-data tool: the program never
runs it.

  check_fit.py NAME.KVI [NAME.KVO]
"""
import math
import sys

TIES = {  # dependent: (governing, factor); governing 0 fixes it at zero
    1: {}, 2: {5: (0, 0), 6: (0, 0)}, 3: {4: (0, 0), 6: (0, 0)}, 4: {4: (0, 0), 5: (0, 0)},
    5: {4: (0, 0), 5: (0, 0), 6: (0, 0)}, 6: {2: (1, 1), 4: (0, 0), 5: (0, 0), 6: (0, 0)},
    7: {2: (1, 1), 4: (1, 0.5), 5: (0, 0), 6: (0, 0)}, 8: {2: (1, 1), 3: (1, 1), 5: (4, 1), 6: (4, 1)},
    9: {2: (1, 1), 3: (1, 1), 4: (0, 0), 5: (0, 0), 6: (0, 0)},
}


def field(line, a, b):
    text = line[a - 1:b].replace(" ", "")
    return text


def num(text, d):
    if not text:
        return 0.0
    return float(text) if "." in text or "e" in text.lower() else float(text) / 10 ** d


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for k in range(n):
        p = max(range(k, n), key=lambda r: abs(m[r][k]))
        m[k], m[p] = m[p], m[k]
        for r in range(n):
            if r != k:
                f = m[r][k] / m[k][k]
                m[r] = [x - f * y for x, y in zip(m[r], m[k])]
    return [m[i][n] / m[i][i] for i in range(n)]


def inverse3(g):
    det = (g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0])
           + g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]))
    return [[((g[(j + 1) % 3][(i + 1) % 3] * g[(j + 2) % 3][(i + 2) % 3])
              - (g[(j + 1) % 3][(i + 2) % 3] * g[(j + 2) % 3][(i + 1) % 3])) / det for j in range(3)]
            for i in range(3)]


def main():
    lines = open(sys.argv[1], "rb").read().decode("latin-1").split("\r\n")
    ctl = lines[1]
    icorr, isym = int(field(ctl, 1, 5) or 0), int(field(ctl, 6, 10) or 0)
    wavel, zero = num(field(ctl, 11, 20), 5), num(field(ctl, 31, 40), 5)
    refl = []
    for line in lines[2:]:
        if not line or line[0] == "\x1a":
            continue
        h, k, l = (num(field(line, a, a + 3), 0) for a in (16, 20, 24))
        tt, s, lam = num(field(line, 28, 37), 6), num(field(line, 38, 47), 6), num(field(line, 48, 57), 6)
        if tt <= 0:
            continue
        refl.append((h, k, l, tt, s if s > 0 else 0.1, 4 / (lam * lam) if lam > 0 else 4 / (wavel * wavel)))
    refl = refl[:200]
    ties = TIES[isym]
    free = [p for p in range(1, 7) if p not in ties] + ([7] if icorr != 0 else [])
    cycles = icorr if icorr > 0 else 1
    while True:
        rows, obs, wts = [], [], []
        for h, k, l, tt, sig, qf in refl:
            t = tt - zero
            q = qf * math.sin(math.radians(t / 2)) ** 2
            s = math.sin(math.radians(t))
            v = (s * qf * math.pi / 360 * sig) ** 2 or q * 1e-4 * q
            full = [h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l,
                    qf * s * s if icorr < 0 else qf * s if icorr > 0 else 0]
            for d, (g, f) in ties.items():
                if g:
                    full[g - 1] += f * full[d - 1]
            rows.append([full[p - 1] for p in free])
            obs.append(q)
            wts.append(1 / v)
        n = len(free)
        a = [[sum(w * r[i] * r[j] for r, w in zip(rows, wts)) for j in range(n)] for i in range(n)]
        b = [sum(w * r[i] * q for r, w, q in zip(rows, wts, obs)) for i in range(n)]
        x = dict(zip(free, solve(a, b)))
        par = [x.get(p, 0.0) for p in range(1, 8)]
        for d, (g, f) in ties.items():
            par[d - 1] = f * par[g - 1] if g else 0.0
        if icorr <= 0:
            break
        dz = par[6] / (math.pi / 360)
        zero += dz
        print("zero shift %.4f -> %.4f" % (dz, zero))
        cycles -= 1
        if abs(dz) <= 0.002 or cycles == 0:
            break
    g = [[par[0], par[3], par[4]], [par[3], par[1], par[5]], [par[4], par[5], par[2]]]
    big = inverse3(g)
    edges = [math.sqrt(big[i][i]) for i in range(3)]
    cosa = big[1][2] / (edges[1] * edges[2])
    cosb = big[0][2] / (edges[0] * edges[2])
    cosg = big[0][1] / (edges[0] * edges[1])
    print("reciprocal tensor", " ".join("%.6e" % p for p in par[:6]))
    print("direct cell %.6f %.6f %.6f  %.6f %.6f %.6f" % (
        *edges, *(math.degrees(math.acos(c)) for c in (cosa, cosb, cosg))))
    for h, k, l, tt, sig, qf in refl[:5]:
        qc = sum(g[i][j] * u * v for i, u in enumerate((h, k, l)) for j, v in enumerate((h, k, l)))
        if icorr < 0:
            qc += par[6] * qf * math.sin(math.radians(tt - zero)) ** 2
        s = math.sqrt(qc / qf)
        print("%4d%4d%4d  2theta-calc %.4f  d-calc %.4f" % (
            h, k, l, 2 * math.degrees(math.asin(min(s, 1))), 1 / math.sqrt(qc)))
    if len(sys.argv) > 2:
        report = open(sys.argv[2], "rb").read().decode("latin-1").split("\r\n")
        for i, line in enumerate(report):
            if line.startswith("DIRECT ELEMENTS."):
                for row in report[i:]:
                    if row.startswith(" VECTORS IN A**"):
                        j = report.index(row)
                        print("printed     ", report[j + 1])
                        print("printed esd ", report[j + 2])
                        break


if __name__ == "__main__":
    main()
