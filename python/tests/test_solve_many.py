"""latfit.solve_many: the same Results as solving one by one, on C++ threads, over a process
pool and over a Dask cluster of worker processes on this machine."""

import concurrent.futures
import logging
import os
import warnings

import numpy as np
import pytest

import latfit
from conftest import expected_status, golden_cases, result_bits


@pytest.fixture(scope="module")
def problems():
    """1000 problems: the golden ones (those that stop included) and copies of them with
    their angles moved by reproducible noise."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latfit.DataWarning)
        bases = [latfit.read_kvi(kvi) for case, kvi in golden_cases()
                 if expected_status(case) != 255]
        rng = np.random.default_rng(20)
        out = list(bases)
        while len(out) < 1000:
            p = bases[len(out) % len(bases)]
            if p.system is None or np.any(p.q_factor != p.q_factor[0]):
                out.append(p)  # no system to build with, or wavelengths of the cards' own
                continue
            noise = rng.normal(0.0, 0.003, len(p)).astype(np.float32)
            out.append(latfit.Problem(p.h, p.k, p.l, p.two_theta + noise, system=p.isym,
                                      wavelength=p.wavelength, sigma=p.sigma,
                                      wavelength_sigma=p.wavelength_sigma, zero=p.zero,
                                      correction=p.icorr, title=p.title))
    return out


@pytest.fixture(scope="module")
def one_by_one(problems):
    return [latfit.solve(p) for p in problems]


@pytest.fixture(scope="module")
def one_by_one_bits(one_by_one):
    return [result_bits(r) for r in one_by_one]


def thread_count():
    return len(os.listdir("/proc/self/task"))


@pytest.mark.parametrize("threads", [None, 1, 4])
def test_threads_give_the_results_of_one_by_one(problems, one_by_one, one_by_one_bits, threads):
    before = thread_count()
    results = latfit.solve_many(problems, threads=threads)
    assert thread_count() == before  # joined before it returned
    assert results == one_by_one
    assert [result_bits(r) for r in results] == one_by_one_bits
    assert sum(r.status for r in results) > 0  # stopped runs are among them


def test_a_process_pool_gives_the_same(problems, one_by_one, one_by_one_bits):
    with concurrent.futures.ProcessPoolExecutor(max_workers=2) as pool:
        results = latfit.solve_many(problems, pool)
        assert results == one_by_one
        assert [result_bits(r) for r in results] == one_by_one_bits
        assert latfit.solve_many(problems[:7], pool, chunk_size=3) == one_by_one[:7]


# Debian's tornado warns of its own use of asyncio.
@pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
def test_a_dask_cluster_gives_the_same(problems, one_by_one, one_by_one_bits):
    distributed = pytest.importorskip("distributed")
    # Worker processes on the loopback interface only, no dashboard; every wait bounded.
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  host="127.0.0.1", dashboard_address=None,
                                  silence_logs=logging.ERROR) as cluster, \
            distributed.Client(cluster, timeout="60s") as client:
        client.wait_for_workers(2, timeout=60)
        with concurrent.futures.ThreadPoolExecutor(1) as waiting:
            results = waiting.submit(latfit.solve_many, problems, client.get_executor())
            results = results.result(timeout=120)
            assert results == one_by_one
            assert [result_bits(r) for r in results] == one_by_one_bits


def test_what_solve_many_takes():
    assert latfit.solve_many([]) == []
    assert latfit.solve_many(iter([])) == []
    with pytest.raises(TypeError, match=r"^solve_many takes latfit.Problem objects, not 1$"):
        latfit.solve_many([1])
    with pytest.raises(ValueError, match=r"^threads must be a whole number of at least 1, not 0$"):
        latfit.solve_many([], threads=0)
    with concurrent.futures.ThreadPoolExecutor(2) as pool:
        with pytest.raises(TypeError, match="threads applies without an executor"):
            latfit.solve_many([], pool, threads=2)
        with pytest.raises(TypeError, match="^solve_many takes latfit.Problem objects, not 'x'$"):
            latfit.solve_many(["x"], pool)
    with pytest.raises(TypeError, match="chunk_size applies to an executor's chunks"):
        latfit.solve_many([], chunk_size=4)


def test_solve_releases_the_gil(problems, one_by_one_bits):
    # Python threads each calling solve give the same results; that they run at once is a
    # benchmark figure (bench/python_bench.py), not a timed test.
    with concurrent.futures.ThreadPoolExecutor(4) as pool:
        assert [result_bits(r) for r in pool.map(latfit.solve, problems)] == one_by_one_bits
