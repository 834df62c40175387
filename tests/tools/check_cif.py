#!/usr/bin/env python3
"""Reads back with gemmi (Debian's python3-gemmi) every CIF the sample runs write.

  check_cif.py EXPORT_SAMPLES GOLDEN_DIR EXAMPLES_DIR DOC_JSON_MD

For each run: the CIF is there exactly when it may be (no CIF for a stopped run or one with
figures that are not finite); gemmi reads it without a syntax error; the block has its name and
every required item; every number and s.u. parses; the title is intact; and the figures agree
with the run's JSON: the s.u. rules (fixed values without, tied ones as their governor, none
without degrees of freedom), the sign of the 2θ offset, θ from the corrected angles, the
wavelengths and the two loops.
"""
import json
import math
import os
import re
import shutil
import sys

try:
    import gemmi
except ImportError:  # not Debian's python3, or python3-gemmi is missing: ctest skips
    print("gemmi is not installed: python3-gemmi")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_cases import Failures, run_samples  # noqa: E402

REQUIRED = [
    "_computing_cell_refinement", "_pd_spec_description", "_space_group_crystal_system",
    "_cell_length_a", "_cell_length_b", "_cell_length_c",
    "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume",
    "_cell_reciprocal_length_a", "_cell_reciprocal_length_b", "_cell_reciprocal_length_c",
    "_cell_reciprocal_angle_alpha", "_cell_reciprocal_angle_beta", "_cell_reciprocal_angle_gamma",
    "_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max",
    "_pd_calib_2theta_offset",
    "_pd_peak_id", "_pd_peak_2theta_centroid", "_pd_peak_d_spacing",
    "_refln_index_h", "_refln_index_k", "_refln_index_l", "_pd_refln_peak_id", "_refln_d_spacing",
]
TEXT_ITEMS = {"_computing_cell_refinement", "_pd_spec_description", "_space_group_crystal_system"}
NUMBER = re.compile(r"^(-?\d+(?:\.(\d+))?)(?:\((\d+)\))?$")
CELL = ["a", "b", "c", "alpha", "beta", "gamma", "volume"]
DIRECT = ["_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
          "_cell_angle_beta", "_cell_angle_gamma", "_cell_volume"]
RECIPROCAL = ["_cell_reciprocal_length_a", "_cell_reciprocal_length_b",
              "_cell_reciprocal_length_c", "_cell_reciprocal_angle_alpha",
              "_cell_reciprocal_angle_beta", "_cell_reciprocal_angle_gamma"]


def parse_number(text):
    """(value, su or None, unit of the last digit) of 5.64014(10), or None."""
    m = NUMBER.match(text)
    if not m:
        return None
    unit = 10.0 ** -len(m.group(2)) if m.group(2) else 1.0
    su = int(m.group(3)) * unit if m.group(3) else None
    return float(m.group(1)), su, unit


def close(written, exact, unit, relative=2e-7):
    """A written figure agrees with the run's to its last digit (or to 7 significant ones)."""
    return abs(written - exact) <= 0.5 * unit + 1e-12 or abs(written - exact) <= relative * abs(exact)


def check_case(case, folder, failures):
    stem = case["stem"]
    path = os.path.join(folder, stem + ".cif")
    where = stem + ".cif"
    failures.check(case["cif_written"] == case["expect_cif"], where,
                   f"written {case['cif_written']}, expected {case['expect_cif']}")
    if not failures.check(os.path.exists(path) == case["cif_written"], where,
                          "file present and verdict differ"):
        return
    if not case["cif_written"]:
        return
    with open(os.path.join(folder, stem + ".json"), encoding="utf-8") as f:
        run = json.load(f)
    with open(path, "rb") as f:
        raw = f.read()
    ascii_only = all(b < 0x80 for b in raw)
    failures.check(raw.startswith(b"#\\#CIF_1.1\n" if ascii_only else b"#\\#CIF_2.0\n"), where,
                   "magic line does not match the text's characters")

    try:
        doc = gemmi.cif.read_file(path)
    except Exception as e:  # gemmi reports a syntax error as RuntimeError
        failures.check(False, where, f"gemmi cannot read it: {e}")
        return
    if not failures.check(len(doc) == 1, where, f"{len(doc)} blocks"):
        return
    block = doc.sole_block()
    failures.check(block.name == case["block"], where, f"block {block.name!r}, not {case['block']!r}")
    for name in REQUIRED:
        failures.check(len(block.find_values(name)) > 0,
                       where, f"no {name}")

    # Every value outside the text items is a number, its s.u. in parentheses.
    values = {}
    for item in block:
        if item.pair is not None:
            name, value = item.pair
            if name not in TEXT_ITEMS:
                values[name] = value
                failures.check(parse_number(value) is not None, where, f"{name} {value!r}")
        elif item.loop is not None:
            for value in item.loop.values:
                failures.check(parse_number(value) is not None and
                               math.isfinite(gemmi.cif.as_number(value)), where,
                               f"loop value {value!r}")

    title = gemmi.cif.as_string(block.find_value("_pd_spec_description"))
    expected = case["cif_title"]
    if expected.startswith(";"):
        expected = " " + expected
    failures.check(title == "\n" + expected, where, f"title {title!r}, not {expected!r}")
    failures.check(gemmi.cif.as_string(block.find_value("_computing_cell_refinement")) ==
                   "latfit 1.1.0", where, "_computing_cell_refinement")

    # The cells: the s.u. rules, the values against the JSON's.
    dof = run["fit"]["degrees_of_freedom"]
    for names, cell in ((DIRECT, run["direct_cell"]), (RECIPROCAL, run["reciprocal_cell"])):
        for name, p in zip(names, CELL):
            value, su, unit = parse_number(values[name])
            param = cell[p]
            constraint = param["constraint"]
            if constraint == "fixed" or dof == 0:
                failures.check(su is None, where, f"{name} {values[name]} has an s.u.")
            else:
                failures.check(su is not None and su > 0, where, f"{name} {values[name]} lacks its s.u.")
            if constraint == "tied":
                governor = names[CELL.index(param["tied_to"])]
                failures.check(values[name] == values[governor], where,
                               f"{name} {values[name]} is not {governor} {values[governor]}")
            failures.check(close(value, param["value"], unit), where,
                           f"{name} {values[name]} against {param['value']}")
            if su is not None:
                failures.check(abs(su - param["su"]) <= 0.5 * unit + 0.05 * param["su"], where,
                               f"s.u. of {name} {values[name]} against {param['su']}")

    # The 2θ offset is minus the run's zero; its s.u. only when the zero is refined.
    zero = run["correction"]["zero_shift"]
    offset, offset_su, unit = parse_number(values["_pd_calib_2theta_offset"])
    failures.check(close(offset, -zero, unit), where, f"offset {offset} for a zero of {zero}")
    refined = run["settings"]["ICORR"] > 0 and dof > 0
    failures.check((offset_su is not None) == refined, where,
                   f"offset s.u. {offset_su} with ICORR {run['settings']['ICORR']}, dof {dof}")
    if refined:
        failures.check(abs(offset_su - run["correction"]["sigma"]) <= unit, where, "offset s.u.")

    reflections = run["reflections"]
    thetas = [(r["two_theta_obs"] - zero) / 2 for r in reflections]
    for name, want in (("_cell_measurement_theta_min", min(thetas)),
                       ("_cell_measurement_theta_max", max(thetas))):
        value, _, unit = parse_number(values[name])
        failures.check(close(value, want, unit, 1e-6), where, f"{name} {value}, θ {want}")
    failures.check(int(values["_cell_measurement_reflns_used"]) == len(reflections), where,
                   "_cell_measurement_reflns_used")

    # One wavelength, or a loop of them that the peaks refer to by id.
    waves = run["wavelengths"]
    peaks = block.find("_pd_peak_", ["id", "2theta_centroid", "d_spacing", "?wavelength_id"])
    if len(waves) == 1:
        value, _, unit = parse_number(values["_diffrn_radiation_wavelength"])
        failures.check(close(value, waves[0]["wavelength"], unit), where, "wavelength")
        failures.check(not peaks.has_column(3), where, "peak wavelength ids without a loop")
    else:
        table = block.find("_diffrn_radiation_wavelength", ["_id", ""])
        failures.check([int(row[0]) for row in table] == [w["id"] for w in waves], where, "ids")
        for row, w in zip(table, waves):
            value, _, unit = parse_number(row[1])
            failures.check(close(value, w["wavelength"], unit), where, f"wavelength {row[1]}")
        failures.check(peaks.has_column(3), where, "peaks without wavelength ids")

    failures.check(len(peaks) == len(reflections), where, f"{len(peaks)} peaks")
    for row, r in zip(peaks, reflections):
        failures.check(int(row[0]) == r["number"], where, f"peak id {row[0]}")
        value, su, unit = parse_number(row[1])
        failures.check(close(value, r["two_theta_obs"], unit), where, f"2θ {row[1]}")
        failures.check(su is not None and abs(su - r["sigma_two_theta"]) <= 0.5 * unit + 1e-12,
                       where, f"2θ s.u. {row[1]} against {r['sigma_two_theta']}")
        value, _, unit = parse_number(row[2])
        failures.check(close(value, r["d_obs"], unit), where, f"d-obs {row[2]}")
        if peaks.has_column(3):
            failures.check(int(row[3]) == r["wavelength_id"], where, f"wavelength id {row[3]}")

    indexed = block.find("_", ["refln_index_h", "refln_index_k", "refln_index_l",
                               "pd_refln_peak_id", "refln_d_spacing"])
    failures.check(len(indexed) == len(reflections), where, f"{len(indexed)} indexed reflections")
    for row, r in zip(indexed, reflections):
        failures.check([int(row[i]) for i in range(3)] == [int(r[x]) for x in "hkl"], where,
                       f"indices {row[0]} {row[1]} {row[2]}")
        failures.check(int(row[3]) == r["number"], where, f"peak id {row[3]}")
        value, _, unit = parse_number(row[4])
        failures.check(close(value, r["d_cell"], unit), where, f"d {row[4]} against {r['d_cell']}")


def main():
    writer, golden, examples, _doc = sys.argv[1:5]
    folder, cases = run_samples(writer, golden, examples)
    failures = Failures()
    try:
        for case in cases:
            check_case(case, folder, failures)
    finally:
        shutil.rmtree(folder)
    return failures.report(len(cases))


if __name__ == "__main__":
    sys.exit(main())
