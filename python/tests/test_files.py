"""Result.to_cif(), Result.to_json() and the analysis behind them, against the files the
command line writes for the same data file."""

import json
import math
import os
import pathlib
import pickle
import shutil
import subprocess

import numpy as np
import pytest

import latfit
from conftest import GOLDEN_DIR, SOURCE_DIR

BUILD_DIR = os.environ.get("LATFIT_BUILD_DIR")
LATFIT = pathlib.Path(BUILD_DIR, "latfit") if BUILD_DIR else None
needs_program = pytest.mark.skipif(
    LATFIT is None or not LATFIT.exists(), reason="run by ctest, which names the build"
)

EXAMPLES = sorted((SOURCE_DIR / "examples").glob("*.KVI"))
# Every golden problem the card reader reads to its end, stopped runs included.
READABLE = [
    kvi for kvi in sorted(GOLDEN_DIR.glob("*/*.KVI"))
    if kvi.parent.name not in ("file_layer_unreadable_field", "abort_missing_input")
]
# Free tensor elements by crystal system: the leverages sum to these plus the correction.
TENSOR_PARAMETERS = {"cubic": 1, "tetragonal": 2, "hexagonal": 2, "rhombohedral": 2,
                     "orthorhombic": 3, "monoclinic-a": 4, "monoclinic-b": 4, "monoclinic-c": 4,
                     "triclinic": 6}


def command_line_files(kvi, folder, *flags):
    """The data file copied into `folder` and run there by its full path with `flags`: the
    command line's NAME.cif and NAME.json texts (None for one it did not write)."""
    data = folder / kvi.name
    shutil.copyfile(kvi, data)
    subprocess.run([str(LATFIT), "--no-screen", *flags, str(data)], cwd=folder,
                   capture_output=True, check=False)
    texts = []
    for extension in (".cif", ".json"):
        written = data.with_suffix(extension)
        texts.append(written.read_text(encoding="utf-8") if written.exists() else None)
    return data, texts


@needs_program
@pytest.mark.parametrize("kvi", EXAMPLES + READABLE, ids=lambda p: p.parent.name + "/" + p.stem)
def test_the_texts_are_the_command_lines(kvi, tmp_path):
    data, (cif, text) = command_line_files(kvi, tmp_path, "--cif", "--json")
    r = latfit.solve(latfit.read_kvi(str(data)))
    assert r.to_json() == text
    if cif is None:
        with pytest.raises(ValueError, match="no CIF"):
            r.to_cif()
    else:
        assert r.to_cif() == cif
    # A pickled Result keeps the data file's name and warnings.
    assert pickle.loads(pickle.dumps(r)).to_json() == text


@needs_program
@pytest.mark.parametrize("rule", [9, 29])
def test_the_su_rule_is_the_command_lines(rule, tmp_path):
    data, (cif, _) = command_line_files(EXAMPLES[-1], tmp_path, "--cif", f"--su-rule={rule}")
    assert latfit.solve(latfit.read_kvi(str(data))).to_cif(su_rule=rule) == cif


def test_a_problem_from_arrays_is_named_latfit(golden_dir):
    read = latfit.read_kvi(next((golden_dir / "hexagonal_zero").glob("*.KVI")))
    p = latfit.Problem(read.h, read.k, read.l, read.two_theta, system=read.system,
                       wavelength=read.wavelength, sigma=read.sigma, zero=read.zero,
                       correction=read.correction, cycles=read.cycles)
    r = latfit.solve(p)
    document = json.loads(r.to_json())
    assert (document["name"], document["input_file"]) == ("latfit", "")
    assert "\ndata_latfit\n" in r.to_cif()


def test_what_gets_no_cif_says_why(golden_dir):
    stopped = latfit.solve(latfit.read_kvi(next((golden_dir / "abort_singular_tensor").glob("*.KVI"))))
    with pytest.raises(ValueError, match="no CIF: the run stopped: "):
        stopped.to_cif()
    fine = latfit.solve(latfit.read_kvi(EXAMPLES[0]))
    with pytest.raises(ValueError, match="9, 19 or 29"):
        fine.to_cif(su_rule=20)


@pytest.mark.parametrize("kvi", EXAMPLES + READABLE, ids=lambda p: p.parent.name + "/" + p.stem)
def test_the_diagnostics_are_the_jsons(kvi):
    r = latfit.solve(latfit.read_kvi(kvi))
    if r.table is None:
        assert r.diagnostics is None and r.figures_of_merit is None
        return
    d = r.diagnostics
    assert d is r.diagnostics and not d.flags.writeable
    assert len(d) == len(r.table)
    assert d.dtype.names == ("leverage", "standardized_residual", "rstudent", "cooks_distance",
                             "high_leverage", "large_residual", "fixes_parameter")
    p = TENSOR_PARAMETERS[r.problem.system] + (r.problem.correction is not None)
    if not np.isnan(d["leverage"]).any():
        assert math.isclose(d["leverage"].sum(), p, rel_tol=1e-9)
    if r.status != 0:
        return
    expected = json.loads(r.to_json())
    for row, reflection in zip(d, expected["diagnostics"]["reflections"]):
        for name in ("leverage", "standardized_residual", "rstudent", "cooks_distance"):
            value = reflection[name]
            assert (np.isnan(row[name]) if value is None else row[name] == value), name
        flags = reflection["flags"]
        assert bool(row["high_leverage"]) == any("leverage" in f for f in flags)
        assert bool(row["large_residual"]) == any("rstudent" in f for f in flags)
    f, figures = r.figures_of_merit, expected["figures_of_merit"]
    for got, name, fields in ((f.de_wolff, "de_wolff", ("value", "calculated_lines")),
                              (f.smith_snyder, "smith_snyder",
                               ("value", "mean_abs_delta_two_theta", "possible_lines"))):
        if figures.get(name) is None:
            assert got is None
            continue
        assert got.lines == figures[name]["N"]
        for field in fields:
            assert getattr(got, field) == figures[name][field]


def test_without_degrees_of_freedom_the_residuals_are_nan():
    # Three reflections of a tetragonal cell: n - p = 1, standardized residuals but no Rstudent.
    p = latfit.Problem([1, 0, 1], [0, 0, 1], [0, 1, 1], [20.1, 25.3, 31.7], system="tetragonal",
                       wavelength=1.5406)
    d = latfit.solve(p).diagnostics
    assert math.isclose(d["leverage"].sum(), 2, rel_tol=1e-9)
    assert np.isnan(d["rstudent"]).all() and np.isnan(d["cooks_distance"]).all()
    assert np.isfinite(d["standardized_residual"]).all()


@needs_program
def test_a_run_without_a_valid_cell(tmp_path):
    # Six identical cards with a refined zero: a normal end, but the variance of g11 is negative.
    cards = ["NO VALID CELL", "    3    9   1.54056"]
    cards += [f"{i:5d}          " + "   1   1   1   27.4134" for i in range(1, 7)]
    kvi = tmp_path / "source" / "INVALID.KVI"
    kvi.parent.mkdir()
    kvi.write_bytes("".join(line + "\r\n" for line in cards).encode())
    data, (cif, text) = command_line_files(kvi, tmp_path, "--cif", "--json")
    r = latfit.solve(latfit.read_kvi(str(data)))
    assert r.status == 1 and r.stop.endswith("the variance of g11 is negative")
    assert cif is None and r.to_json() == text
    with pytest.raises(ValueError, match="no CIF: .*(no valid cell|not finite)"):
        r.to_cif()
    copy = pickle.loads(pickle.dumps(r))
    assert copy == r and (copy.status, copy.stop) == (r.status, r.stop)
