import os
import pathlib
import subprocess

import numpy as np
import pytest

SOURCE_DIR = pathlib.Path(os.environ.get("LATFIT_SOURCE_DIR", pathlib.Path(__file__).parents[2]))
GOLDEN_DIR = SOURCE_DIR / "tests" / "golden"


def golden_cases():
    """(folder name, data file) of every golden problem that has a data file."""
    return [(kvi.parent.name, kvi) for kvi in sorted(GOLDEN_DIR.glob("*/*.KVI"))]


def expected_status(case):
    return int((GOLDEN_DIR / case / "expected" / "status").read_text())


def solution_bits(path):
    """What the C++ helper reads and solves: {name: [uint32 bits, ...]}, table rows as a list,
    status and stop as text."""
    out = subprocess.run(
        [os.environ["LATFIT_SOLUTION_BITS"], str(path)], check=True, capture_output=True, text=True
    ).stdout
    figures = {"table_row": []}
    for line in out.splitlines():
        name, _, rest = line.partition(" ")
        if name in ("status", "stop", "failure"):
            figures[name] = rest
        elif name == "table_row":
            figures[name].append([int(x, 16) for x in rest.split()])
        else:
            figures[name] = [int(x, 16) for x in rest.split()]
    return figures


def bits(values):
    return np.asarray(values, dtype=np.float32).reshape(-1).view(np.uint32).tolist()


@pytest.fixture
def golden_dir():
    return GOLDEN_DIR


def result_bits(result):
    """Every figure a Result shows, floats by their bits: two Results with the same are the
    same solution."""
    figures = result.float32
    out = {
        "status": result.status,
        "stop": result.stop,
        "notes": result.notes,
        "cycles": result.cycles,
        "float32": {name: bits(getattr(figures, name))
                    for name in dir(figures) if not name.startswith("_")},
    }
    if result.table is not None:
        out["table"] = result.table.tobytes()
    for name in ("cell", "cell_su", "reciprocal_cell", "zero", "q_correction"):
        value = getattr(result, name)
        if value is not None:
            out[name] = np.asarray(value, dtype=float).tobytes()
    return out
