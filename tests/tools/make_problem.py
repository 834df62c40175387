#!/usr/bin/env python3
"""Writes a latfit data file (<name>.KVI, CR LF lines) for a cell chosen by hand.

Reflections are computed in double precision from the direct cell, shifted by a 2-theta
zero error and, optionally, by reproducible noise, then rounded to the card's precision.
It is a test-data tool: the program itself never runs it.

  make_problem.py NAME --title T --isym 7 --icorr 0 --cell a b c alpha beta gamma
                  [--wavel 1.54056] [--swavel 0] [--zero 0] [--start-zero 0]
                  [--true-zero 0] [--noise 0.003] [--seed 1] [--max-2theta 90] [--hmax 4]
"""
import argparse
import math
import random


def reciprocal_metric(a, b, c, alpha, beta, gamma):
    ca, cb, cg = (math.cos(math.radians(x)) for x in (alpha, beta, gamma))
    g = [[a * a, a * b * cg, a * c * cb], [a * b * cg, b * b, b * c * ca],
         [a * c * cb, b * c * ca, c * c]]
    det = (g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1])
           - g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0])
           + g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]))
    inv = [[0.0] * 3 for _ in range(3)]
    for i in range(3):
        for j in range(3):
            r = [x for x in range(3) if x != j]
            s = [x for x in range(3) if x != i]
            minor = g[r[0]][s[0]] * g[r[1]][s[1]] - g[r[0]][s[1]] * g[r[1]][s[0]]
            inv[i][j] = (-1) ** (i + j) * minor / det
    return inv


def allowed(lattice, h, k, l):
    """Reflection conditions of the lattice centring."""
    if lattice == "I":
        return (h + k + l) % 2 == 0
    if lattice == "F":
        return h % 2 == k % 2 == l % 2
    if lattice == "C":
        return (h + k) % 2 == 0
    return True


def main():
    p = argparse.ArgumentParser()
    p.add_argument("name")
    p.add_argument("--title", default="")
    p.add_argument("--isym", type=int, required=True)
    p.add_argument("--icorr", type=int, default=0)
    p.add_argument("--cell", type=float, nargs=6, required=True)
    p.add_argument("--wavel", type=float, default=1.54056)
    p.add_argument("--swavel", type=float, default=0.0)
    p.add_argument("--start-zero", type=float, default=0.0, help="ZERO2T on the control card")
    p.add_argument("--true-zero", type=float, default=0.0, help="zero error put into the data")
    p.add_argument("--noise", type=float, default=0.0, help="largest 2-theta noise, degrees")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--max-2theta", type=float, default=90.0)
    p.add_argument("--hmax", type=int, default=4)
    p.add_argument("--count", type=int, default=25, help="largest number of reflections")
    p.add_argument("--lattice", default="P", choices="PICF", help="centring of the lattice")
    p.add_argument("--alpha2", type=float, default=0.0,
                   help="also a card for each reflection at this wavelength, given on the card")
    p.add_argument("--esd", type=float, default=0.0, help="e.s.d. column (0: none given)")
    args = p.parse_args()

    gs = reciprocal_metric(*args.cell)
    rng = random.Random(args.seed)
    seen = set()
    cards = []
    # Descending, so that of the indices sharing an angle the largest come first (1 0 0, not -1 0 0).
    rng_hkl = range(args.hmax, -args.hmax - 1, -1)
    for h in rng_hkl:
        for k in rng_hkl:
            for l in rng_hkl:
                if (h, k, l) == (0, 0, 0) or not allowed(args.lattice, h, k, l):
                    continue
                q = sum(gs[i][j] * x * y for i, x in enumerate((h, k, l))
                        for j, y in enumerate((h, k, l)))
                s = args.wavel * math.sqrt(q) / 2
                if s >= 1:
                    continue
                tt = 2 * math.degrees(math.asin(s))
                if tt > args.max_2theta:
                    continue
                key = round(tt, 3)
                if key in seen:  # one reflection per distinct angle, as a pattern shows it
                    continue
                seen.add(key)
                cards.append((tt, h, k, l))
    cards.sort()
    cards = cards[: args.count]
    lines = [args.title[:80],
             "%5d%5d%10.5f%10.5f%10.5f" % (args.icorr, args.isym, args.wavel, args.swavel,
                                            args.start_zero)]
    n = 0
    for tt, h, k, l in cards:
        for lam in [0.0] + ([args.alpha2] if args.alpha2 else []):
            angle = tt
            if lam:
                s = math.sin(math.radians(tt / 2)) * lam / args.wavel
                if s >= 1:
                    continue
                angle = 2 * math.degrees(math.asin(s))
            obs = angle + args.true_zero + (rng.uniform(-args.noise, args.noise) if args.noise else 0)
            n += 1
            card = "%5d%10s%4d%4d%4d%10.4f" % (n, "", h, k, l, obs)
            if args.esd or lam:
                card += "%10.4f" % args.esd if args.esd else " " * 10
            if lam:
                card += "%10.5f" % lam
            lines.append(card)
    with open(args.name + ".KVI", "wb") as out:
        out.write("".join(line + "\r\n" for line in lines).encode("ascii"))


if __name__ == "__main__":
    main()
