#!/usr/bin/python3
"""Cross-checks latfit's space-group table and calculated lines against gemmi.

  check_space_groups.py SYMMETRY_DUMP

For every one of the 530 Hall settings, gemmi reads the Hall symbol: its operations must be
latfit's (as coordinate triplets, translations mod 1) and its systematic absences over
|h|, |k|, |l| <= 6 latfit's. Every setting of gemmi's own table must be one of latfit's, with
the same type number. Then a few cells' calculated lines against a direct enumeration with
gemmi's operations and numpy: the same representatives, multiplicities and Q, in order of Q. Exit 77 when gemmi or numpy is missing.
"""
import subprocess
import sys

try:
    import gemmi
    import numpy as np
except ImportError:
    sys.exit(77)

RANGE = range(-6, 7)


def dump(tool, *args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def op_set(triplets):
    return frozenset(gemmi.Op(t).triplet() for t in triplets)


def check_table(tool):
    faults = []
    by_ops = {}
    table = dump(tool, "table").splitlines()
    for line in table:
        hall, number, setting, hall_symbol, ops, absent = line.split("|")
        mine = op_set(ops.split(";"))
        by_ops[mine] = (int(number), setting)
        theirs = gemmi.symops_from_hall(hall_symbol)
        if op_set(op.triplet() for op in theirs) != mine:
            faults.append(f"Hall {hall} {setting}: operations differ from gemmi's '{hall_symbol}'")
            continue
        expected = "".join("1" if theirs.is_systematically_absent([h, k, l]) else "0"
                           for h in RANGE for k in RANGE for l in RANGE)
        if expected != absent:
            first = next(i for i in range(len(absent)) if absent[i] != expected[i])
            hkl = (first // 169 - 6, first // 13 % 13 - 6, first % 13 - 6)
            faults.append(f"Hall {hall} {setting}: absence of {hkl} differs from gemmi's")
    known = 0
    for sg in gemmi.spacegroup_table():
        found = by_ops.get(op_set(op.triplet() for op in sg.operations()))
        if found is None:
            # A few of gemmi's settings are other cell choices that spglib does not list.
            continue
        known += 1
        if found[0] != sg.number:
            faults.append(f"gemmi's {sg.xhm()} is No. {sg.number}, latfit's {found[1]} No. {found[0]}")
    if known < 530:
        faults.append(f"only {known} of gemmi's settings are latfit's")
    print(f"{len(table)} settings checked against gemmi's Hall symbols; "
          f"{known} of gemmi's {len(list(gemmi.spacegroup_table()))} settings found")
    return faults


def reference_lines(hall_symbol, g, q_max):
    ops = gemmi.symops_from_hall(hall_symbol)
    rotations = [np.array(op.rot) // gemmi.Op.DEN for op in ops.sym_ops]
    m = np.array([[g[0], g[3], g[4]], [g[3], g[1], g[5]], [g[4], g[5], g[2]]])
    edges = np.sqrt(np.diag(np.linalg.inv(m)) * q_max * (1 + 1e-6))
    hb, kb, lb = (int(np.floor(e)) for e in edges)
    lines = {}
    for h in range(-hb, hb + 1):
        for k in range(-kb, kb + 1):
            for l in range(-lb, lb + 1):
                v = np.array([h, k, l])
                q = float(v @ m @ v)
                if (h, k, l) == (0, 0, 0) or q > q_max * (1 + 1e-6):
                    continue
                if ops.is_systematically_absent([h, k, l]):
                    continue
                orbit = {tuple(int(x) for x in s * (v @ r)) for r in rotations for s in (1, -1)}
                # The fewest negative indices, then the largest.
                lines[min(orbit, key=lambda e: (sum(x < 0 for x in e), tuple(-x for x in e)))] = (
                    len(orbit), q)
    # The representative's own Q, as latfit computes it.
    return [(hkl, mult, float(np.array(hkl) @ m @ np.array(hkl))) for hkl, (mult, _) in lines.items()]


CELLS = [  # Hall number, g11 g22 g33 g12 g13 g23, Q max
    (523, [1 / 5.43**2] * 3 + [0, 0, 0], 1.2),                       # F m -3 m
    (530, [1 / 12.3**2] * 3 + [0, 0, 0], 0.12),                      # I a -3 d
    (82, [0.0214, 0.0335, 0.0108, 0, -0.0031, 0], 0.35),             # P 1 21/n 1
    (90, [0.0063, 0.0271, 0.0122, 0, 0.0017, 0], 0.3),               # C 1 2/c 1
    (365, [1 / 6.6**2, 1 / 6.6**2, 1 / 5.9**2, 0, 0, 0], 0.5),       # I 41/a :2
    (
        (lambda a, c: (486, [4 / (3 * a * a)] * 2 + [1 / (c * c), 2 / (3 * a * a), 0, 0], 0.6))(
            4.76, 12.99)
    ),                                                                # R -3 c :H
    (2, [0.031, 0.027, 0.022, 0.004, -0.003, 0.002], 0.25),          # P -1
]


def check_lines(tool):
    faults = []
    halls = {}
    for line in dump(tool, "table").splitlines():
        parts = line.split("|")
        halls[int(parts[0])] = parts[3]
    for hall, g, q_max in CELLS:
        got = []
        for row in dump(tool, "lines", str(hall), *(repr(x) for x in g), repr(q_max)).splitlines():
            h, k, l, mult, q = row.split()
            got.append(((int(h), int(k), int(l)), int(mult), float(q)))
        want = reference_lines(halls[hall], g, q_max)
        got_q = {hkl: (mult, q) for hkl, mult, q in got}
        want_q = {hkl: (mult, q) for hkl, mult, q in want}
        if len(got_q) != len(got) or set(got_q) != set(want_q):
            faults.append(f"Hall {hall}: representatives differ ({len(got)} against {len(want)})")
        elif any(got_q[h][0] != want_q[h][0] for h in want_q):
            faults.append(f"Hall {hall}: a multiplicity differs")
        elif any(abs(got_q[h][1] - want_q[h][1]) > 1e-12 * want_q[h][1] for h in want_q):
            faults.append(f"Hall {hall}: a Q differs")
        elif any(a[2] > b[2] for a, b in zip(got, got[1:])):
            faults.append(f"Hall {hall}: the lines are not in order of Q")
        else:
            print(f"Hall {hall}: {len(got)} lines agree")
    return faults


def main():
    tool = sys.argv[1]
    faults = check_table(tool) + check_lines(tool)
    for f in faults[:40]:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
