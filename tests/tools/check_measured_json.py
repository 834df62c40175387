#!/usr/bin/env python3
"""Runs latfit on peak lists in a temporary folder and checks each NAME.json against the
measured-variable sections of doc/json.md (the same reader and checker as check_json.py):
each object has exactly its section's fields, in order, each of its type; the 2θ fields only
on the 2θ axis; the weights 1/σ².

  check_measured_json.py LATFIT DOC_JSON_MD
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
try:
    from check_json import Checker, load, read_doc  # noqa: E402 (needs numpy)
except ImportError:
    print("numpy is not installed: python3-numpy")
    sys.exit(77)
from export_cases import Failures  # noqa: E402

CU_KA1 = 1.5405929
SILICON = 5.4311946
TWO_THETA_ONLY = ("wavelength_id", "two_theta_obs", "two_theta_calc", "delta_two_theta")


def lines(a, hkls):
    for h, k, l in hkls:
        d = a / math.sqrt(h * h + k * k + l * l)
        theta = math.asin(CU_KA1 / (2 * d))
        yield h, k, l, d, math.degrees(2 * theta - 2 * 0.1 * math.cos(theta) / 240)


def peak_lists():
    si = [(1, 1, 1), (2, 2, 0), (3, 1, 1), (4, 0, 0), (3, 3, 1), (4, 2, 2), (5, 1, 1), (4, 4, 0)]
    gold = [(1, 1, 1), (2, 0, 0), (2, 2, 0), (3, 1, 1), (2, 2, 2), (4, 0, 0)]
    rows = [f"{h},{k},{l},{t:.5f},standard" for h, k, l, _, t in lines(SILICON, si)]
    rows += [f"{h},{k},{l},{t:.5f},sample" for h, k, l, _, t in lines(4.0786, gold)]
    standard = ("# system = cubic\n# wavelength = CuKa1\n# sigma = 0.002\n"
                "h,k,l,two_theta,phase\n" + "\n".join(rows) + "\n")
    d_rows = [f"{h},{k},{l},{d:.6f},0.00001" for h, k, l, d, _ in lines(SILICON, si)]
    spacings = "# system = cubic\nh,k,l,d,sigma\n" + "\n".join(d_rows) + "\n"
    return [("gold.csv", standard, ["--standard", "si-640c", "--refine", "zero,displacement",
                                    "--radius", "240", "--compare"], "two_theta"),
            ("spacings.csv", spacings, [], "d")]


def check(checker, failures, where, doc, axis):
    sections = checker.sections
    checker.object("", "measured (top level)", doc, set())
    checker.object("/settings", "measured settings", doc["settings"], set())
    checker.object("/refinement", "refinement", doc["refinement"], set())
    for name, term in doc["instrument"].items():
        checker.object(f"/instrument/{name}", "instrument", term, set())
    if axis != "two_theta":
        sections["measured reflections[] off 2θ"] = [
            f for f in sections["measured reflections[]"] if f[0] not in TWO_THETA_ONLY]
    section = "measured reflections[]" if axis == "two_theta" else "measured reflections[] off 2θ"
    for i, r in enumerate(doc["reflections"]):
        checker.object(f"/reflections/{i}", section, r, set())
        failures.check(math.isclose(r["weight"], 1 / r["sigma"] ** 2, rel_tol=1e-12), where,
                       f"reflection {i}: weight {r['weight']} is not 1/sigma^2")
    for cell in ("direct_cell", "reciprocal_cell"):
        checker.object(f"/{cell}", "measured direct_cell", doc[cell], set())
        for p in ("a", "b", "c", "alpha", "beta", "gamma", "volume"):
            checker.object(f"/{cell}/{p}", "measured direct_cell.a", doc[cell][p], set())
    failures.check(doc["refinement"]["axis"] == axis, where, "axis")


def main():
    latfit, doc_path = sys.argv[1:3]
    sections, _ = read_doc(doc_path)
    failures = Failures()
    checker = Checker(sections, failures)
    folder = tempfile.mkdtemp(prefix="latfit-measured-json-")
    cases = peak_lists()
    try:
        for name, text, options, axis in cases:
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
            run = subprocess.run([latfit, "--json", *options, name], cwd=folder,
                                 capture_output=True, text=True)
            where = name
            if not failures.check(run.returncode == 0, where, f"status {run.returncode}: {run.stderr}"):
                continue
            with open(os.path.join(folder, name[:-4] + ".json"), encoding="utf-8") as f:
                check(checker, failures, where, load(f.read()), axis)
    finally:
        shutil.rmtree(folder)
    return failures.report(len(cases))


if __name__ == "__main__":
    sys.exit(main())
