"""The golden problems through Python: read_kvi and solve give the program's float figures
bit for bit. The route: a small C++ program (solution_bits.cpp) reads and solves each file
as the program does and prints the bits of every figure; the program's reports are pinned by
the golden suite, and the printed cell is checked against the same floats here."""

import pickle
import re

import numpy as np
import pytest

import latfit
from conftest import bits, expected_status, golden_cases, solution_bits

CASES = golden_cases()

# The computation keeps a cell as a b c, the cosines between axes (1,2) (1,3) (2,3), then those
# angles; the reports, and so Result.float32, print a b c cos α cos β cos γ α β γ.
PRINTED_CELL = [0, 1, 2, 5, 4, 3, 8, 7, 6]
CELLS = {"reciprocal_cell", "reciprocal_cell_sigma", "direct_cell", "direct_cell_sigma"}
CELL_MATRICES = {"direct_cell_covariance", "direct_cell_correlation"}


def printed_order(name, values):
    if name in CELLS:
        return [values[k] for k in PRINTED_CELL]
    if name in CELL_MATRICES:
        m = np.array(values).reshape(6, 6)[PRINTED_CELL[:6]][:, PRINTED_CELL[:6]]
        return m.reshape(-1).tolist()
    return values


@pytest.mark.parametrize("case,kvi", CASES, ids=[c for c, _ in CASES])
def test_figures_are_the_programs_bit_for_bit(case, kvi):
    want = solution_bits(kvi)
    if "failure" in want:
        with pytest.raises(latfit.DataFileError) as failure:
            latfit.read_kvi(kvi)
        assert str(failure.value) == want["failure"]
        return
    solved = latfit.solve(latfit.read_kvi(kvi))
    # A pickled Result is solved again on load: it too gives the program's figures.
    for result in (solved, pickle.loads(pickle.dumps(solved))):
        assert result.status == int(want["status"]) == expected_status(case)
        assert result.stop == (None if want["stop"] == "normal end" else want["stop"])
        for name, values in want.items():
            if name in ("status", "stop", "table_row"):
                continue
            assert bits(getattr(result.float32, name)) == printed_order(name, values), name
        if result.table is not None:
            table = result.table
            columns = ["two_theta_obs", "two_theta_true", "two_theta_calc", "delta_two_theta",
                       "sigma_two_theta", "delta_over_sigma", "d_obs", "d_calc", "q_calc"]
            got = [bits([row[c] for c in columns]) for row in table]
            assert got == want["table_row"]
        else:
            assert want["table_row"] == []


def printed_direct_cell(kvo):
    """The direct cell's values and e.s.d.s as the full report prints them."""
    lines = kvo.read_bytes().decode("latin-1").split("\r\n")
    heading = next(i for i, line in enumerate(lines) if line.startswith(" VECTORS IN A** 1"))
    return [[float(x) for x in lines[heading + k].split()] for k in (1, 2)]


NORMAL = [(c, k) for c, k in CASES if expected_status(c) == 0]


@pytest.mark.parametrize("case,kvi", NORMAL, ids=[c for c, _ in NORMAL])
def test_the_full_reports_cell_prints_these_floats(case, kvi, golden_dir):
    values, sigmas = printed_direct_cell(golden_dir / case / "expected" / (kvi.stem + ".KVO"))
    figures = latfit.solve(latfit.read_kvi(kvi)).float32
    # F14.6: within half a unit of the sixth decimal (and a hair for the float's own digits).
    assert np.abs(np.array(values) - figures.direct_cell.astype(float)).max() <= 5.0000001e-7
    assert np.abs(np.array(sigmas) - figures.direct_cell_sigma.astype(float)).max() <= 5.0000001e-7


def test_file_layer_failure_is_the_programs_message(golden_dir, monkeypatch):
    case = golden_dir / "file_layer_unreadable_field"
    monkeypatch.chdir(case)
    with pytest.raises(OSError) as failure:  # a DataFileError
        latfit.read_kvi("BADCARD.KVI")
    screen = (case / "expected" / "screen").read_bytes().decode("latin-1")
    assert str(failure.value) + "\r\n" == screen
    assert failure.value.filename == "BADCARD.KVI"


def test_notes_are_the_screens_lines(golden_dir):
    # The singular tensor's run: its screen holds the checked functions' reports only.
    case = golden_dir / "abort_singular_tensor"
    result = latfit.solve(latfit.read_kvi(case / "ZEROG.KVI"))
    screen = (case / "expected" / "screen").read_bytes().decode("latin-1").split("\r\n")
    assert result.notes and result.notes == [line.strip() for line in screen if line.strip()]
