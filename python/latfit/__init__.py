"""Lattice parameters refined from an indexed powder pattern.

    >>> import latfit
    >>> problem = latfit.read_kvi("CUBIC.KVI")          # or latfit.Problem(h, k, l, two_theta, ...)
    >>> result = latfit.solve(problem)
    >>> result.cell.a, result.cell_su.a
    >>> results = latfit.solve_many(problems)           # on C++ threads, or over an executor
    >>> result.to_cif(), result.to_json()               # the texts of latfit --cif / --json
    >>> latfit.run("CUBIC.KVI")                         # the two reports, as latfit CUBIC.KVI

The numbers are the program's own, bit for bit: a problem read here is read by the same card
reader, and solved by the same single-precision refinement, as the command line's.
"""

import math
import os
import warnings

from ._core import (
    Cell,
    DataWarning,
    DeWolff,
    FiguresOfMerit,
    Fit,
    Float32Figures,
    Problem,
    Result,
    SmithSnyder,
    __version__,
    solve,
)
from . import _core

__all__ = [
    "Cell",
    "DataFileError",
    "DataWarning",
    "DeWolff",
    "FiguresOfMerit",
    "Fit",
    "Float32Figures",
    "Problem",
    "ReportError",
    "Result",
    "SmithSnyder",
    "read_kvi",
    "run",
    "solve",
    "solve_many",
]


class DataFileError(OSError):
    """A data file the card reader cannot read: a field that is not a number, a file that
    ends too early, a last line without CR LF. str() is the program's message (the file, the
    line, the columns, the text found); `filename` is the path."""

    def __str__(self):
        return self.strerror


class ReportError(OSError):
    """A report latfit.run could not write or put in place (the command line's status 255;
    the old one stays), or an output folder that cannot take them. str() is the program's message; `filename` is the data file's path."""

    def __str__(self):
        return self.strerror


def read_kvi(path):
    """Reads a data file (a title card, a control card, reflection cards) into a Problem.

    The file is read as the program reads it. A file that cannot be opened raises the usual
    OSError (FileNotFoundError, ...); one that cannot be read as cards raises DataFileError,
    an OSError. An ISYM that names no crystal system is not an error here: the Problem's
    `system` is None, and solving it stops as the program's run does.
    """
    path = os.fsdecode(os.fspath(path))
    with open(path, "rb") as file:
        data = file.read()
    problem, failure = _core._read_data_file(data, path)
    if failure is not None:
        raise DataFileError(None, failure, path)
    return problem


def solve_many(problems, executor=None, *, threads=None, chunk_size=None):
    """Solves many problems and returns their Results in the order given.

    Without an executor they are solved on `threads` C++ threads (None: one per hardware
    thread) with the GIL released; the threads are joined before this returns, so a later
    fork is safe. With a concurrent.futures.Executor (a ProcessPoolExecutor, a Dask client's
    get_executor(), ...) they go to it in chunks of `chunk_size` problems (None: enough for
    about 32 tasks), each chunk solved on one thread of its worker; Problems pickle by their
    values, Results by their problems (solved again on load: solving is deterministic).
    """
    problems = list(problems)
    if executor is None:
        if chunk_size is not None:
            raise TypeError("chunk_size applies to an executor's chunks")
        return _core._solve_threads(problems, 0 if threads is None else _count(threads, "threads"))
    if threads is not None:
        raise TypeError("threads applies without an executor; the executor has its own workers")
    for problem in problems:
        if not isinstance(problem, Problem):
            raise TypeError(f"solve_many takes latfit.Problem objects, not {problem!r}")
    size = (
        max(1, math.ceil(len(problems) / 32))
        if chunk_size is None
        else _count(chunk_size, "chunk_size")
    )
    chunks = [problems[i : i + size] for i in range(0, len(problems), size)]
    results = []
    for solved in executor.map(_solve_chunk, chunks):
        results.extend(solved)
    return results


def _solve_chunk(problems):
    # One thread: the executor's workers are the parallelism.
    return _core._solve_threads(problems, 1)


def _count(value, name):
    if isinstance(value, bool) or not isinstance(value, int) or value < 1:
        raise ValueError(f"{name} must be a whole number of at least 1, not {value!r}")
    return value


def run(path, output_dir=None):
    """Runs a data file as `latfit PATH` does and returns its exit status (0 a normal end, 1 a
    run that stopped or has no valid cell).

    PATH is NAME.KVI or NAME; the reports NAME.KVO and NAME.KVR replace the old ones beside
    it, or in `output_dir`, each whole or not at all. The data warnings come as DataWarning.
    A data file that cannot be opened raises the usual OSError (FileNotFoundError, ...); one
    whose cards cannot be read, DataFileError; a report that cannot be written or put in
    place, ReportError (the command line's status 255 for both), their `filename` the data
    file's path; an output folder that cannot take the reports, ReportError with its path. A PATH that names no problem (".KVI", a report) is a ValueError.
    """
    path = os.fsdecode(os.fspath(path))
    if output_dir is not None:
        output_dir = os.fsdecode(os.fspath(output_dir))
        refused = _core._output_folder_error(output_dir)
        if refused:
            raise ReportError(None, refused, output_dir)
    status, failure, data, opened, unreadable, warnings_ = _core._run(path, output_dir)
    for warning in warnings_:
        warnings.warn(warning, DataWarning, stacklevel=2)
    if not opened:
        # The system's own error, with its errno and subclass.
        with open(data, "rb"):
            pass
        raise OSError(None, failure, data)
    if unreadable:
        raise DataFileError(None, failure, data)
    if status == 255:
        raise ReportError(None, failure, data)
    return status
