"""latfit.Result: what a solved problem shows, made on first access and kept."""

import pickle
import warnings

import numpy as np
import pytest

import latfit
from conftest import expected_status, golden_cases, result_bits


@pytest.fixture(scope="module")
def golden(request):
    from conftest import GOLDEN_DIR

    def solved(case):
        return latfit.solve(latfit.read_kvi(next((GOLDEN_DIR / case).glob("*.KVI"))))

    return solved


def cell_from_tensor(g):
    """a b c alpha beta gamma V of a reciprocal tensor g11 g22 g33 g12 g13 g23, in double."""
    g11, g22, g33, g12, g13, g23 = np.asarray(g, dtype=np.float64)
    G = np.linalg.inv(np.array([[g11, g12, g13], [g12, g22, g23], [g13, g23, g33]]))
    a, b, c = np.sqrt(np.diag(G))
    angle = lambda x: np.degrees(np.arccos(x))
    return [a, b, c, angle(G[1, 2] / (b * c)), angle(G[0, 2] / (a * c)), angle(G[0, 1] / (a * b)),
            np.sqrt(np.linalg.det(G))]


@pytest.mark.parametrize("case", ["triclinic_q_correction", "monoclinic_b_plain", "hexagonal_zero",
                                  "rhombohedral_plain"])
def test_the_cell_is_the_tensors_in_double(golden, case):
    r = golden(case)
    assert r.status == 0 and r.stop is None
    assert np.allclose(r.cell, cell_from_tensor(r.reciprocal_tensor), rtol=1e-12, atol=1e-10)
    assert isinstance(r.cell, latfit.Cell) and r.cell.volume == r.cell[6]
    # The s.u.s are the covariance's diagonal; fixed values have none.
    for k, su in enumerate(r.cell_su):
        variance = r.cell_covariance[k, k]
        assert (su is None and variance == 0) or np.isclose(su * su, variance, rtol=1e-12)


def test_tied_and_fixed_values(golden):
    r = golden("tetragonal_q_correction")
    assert r.cell.b == r.cell.a and r.cell_su.b == r.cell_su.a
    assert (r.cell.alpha, r.cell.beta, r.cell.gamma) == (90.0, 90.0, 90.0)
    assert (r.cell_su.alpha, r.cell_su.beta, r.cell_su.gamma) == (None, None, None)
    assert np.isclose(r.reciprocal_cell.a, 1 / r.cell.a)
    assert np.isclose(r.reciprocal_cell.volume, 1 / r.cell.volume)


def test_the_corrections(golden):
    zero = golden("hexagonal_zero")
    assert zero.problem.correction == "zero" and zero.cycles == 2
    assert round(zero.zero, 4) == 0.1206 and zero.zero_su > 0
    assert zero.zero == float(zero.float32.zero_shift)
    assert zero.q_correction is None and zero.q_correction_su is None
    q = golden("tetragonal_q_correction")
    assert q.zero == 0.0 and q.zero_su is None and q.cycles == 0
    assert q.q_correction == float(q.float32.correction) and q.q_correction_su > 0


def test_the_table_and_the_fit(golden):
    r = golden("tetragonal_q_correction")
    table = r.table
    assert table.dtype.names == ("h", "k", "l", "two_theta_obs", "two_theta_true", "two_theta_calc",
                                 "delta_two_theta", "sigma_two_theta", "delta_over_sigma", "d_obs",
                                 "d_calc", "q_calc")
    assert table.dtype["h"] == np.int32 and table.dtype["q_calc"] == np.float32
    assert len(table) == len(r.problem) == 16
    assert table["two_theta_obs"].tolist() == r.problem.two_theta.tolist()
    assert (table["h"][0], table["k"][0], table["l"][0]) == (1, 0, 0)
    assert r.fit == (float(r.float32.error_of_fit), 13, float(r.float32.unit_weight_variance),
                     float(r.float32.mean_delta_two_theta), float(r.float32.mean_delta_q))
    assert r.fit.degrees_of_freedom == 13


def test_arrays_are_made_once_and_read_only(golden):
    r = golden("monoclinic_b_plain")
    for name in ("table", "reciprocal_tensor", "covariance", "cell_covariance"):
        array = getattr(r, name)
        assert array is getattr(r, name), name
        with pytest.raises(ValueError):
            array[0] = array[1]
    assert r.reciprocal_tensor.dtype == np.float32 and r.covariance.shape == (7, 7)
    assert r.cell_covariance.dtype == np.float64 and r.cell_covariance.shape == (7, 7)


def test_repr_writes_the_free_values_in_su_notation(golden):
    assert repr(golden("tetragonal_q_correction")) == (
        "<latfit.Result tetragonal a=4.5933(3) c=2.9584(2) V=62.417(13), error of fit 0.0151, "
        "13 degrees of freedom>")
    assert repr(golden("abort_too_few_reflections")) == (
        "<latfit.Result stopped: too few reflections>")
    one = latfit.Problem([1, 2, 2], [1, 0, 2], [1, 0, 0], [38.19, 44.39, 64.58], system="cubic",
                         wavelength=1.54056, correction="zero")
    assert repr(latfit.solve(one)) == (
        "<latfit.Result cubic a=4.0785(3) V=67.843(14), error of fit 0.017, 1 degree of freedom>")


@pytest.mark.parametrize("case,stop,refined", [
    ("abort_too_few_reflections", "too few reflections", False),
    ("abort_singular_ls_matrix", "singular least-squares matrix", False),
    ("abort_singular_tensor", "singular reciprocal tensor", True),
])
def test_a_run_that_stops_is_a_result(golden, case, stop, refined):
    r = golden(case)
    assert (r.status, r.stop) == (1, stop)
    assert r.cell is r.cell_su is r.reciprocal_cell is r.cell_covariance is None
    # The refinement ended before the direct cell failed: its figures are there.
    for name in ("reciprocal_tensor", "covariance", "table", "fit", "zero"):
        assert (getattr(r, name) is not None) == refined, name


def test_without_degrees_of_freedom_there_are_no_sus():
    r = latfit.solve(latfit.Problem([1], [1], [1], [38.1884], system="cubic", wavelength=1.54056))
    assert r.status == 0 and r.fit.degrees_of_freedom == 0
    assert all(su is None for su in r.cell_su) and r.cell_covariance is None
    assert repr(r) == ("<latfit.Result cubic a=4.078487 V=67.841806, error of fit 0, "
                       "0 degrees of freedom>")


@pytest.mark.parametrize("case,kvi", golden_cases(), ids=[c for c, _ in golden_cases()])
def test_results_pickle_by_their_problems_and_come_back_bit_for_bit(case, kvi):
    if expected_status(case) == 255:
        return  # no problem to solve
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latfit.DataWarning)
        r = latfit.solve(latfit.read_kvi(kvi))
    state = r.__getstate__()
    assert state[0] == 1 and state[1] == r.problem and len(state) == 2
    copy = pickle.loads(pickle.dumps(r))
    assert copy == r and copy is not r
    assert result_bits(copy) == result_bits(r)
    with pytest.raises(TypeError):
        hash(r)


def test_a_result_state_of_another_layout_is_refused(golden):
    r = golden("triclinic_q_correction")
    for wrong in ((2, r.problem), (1, r.problem, None), (1, b"latfit.Problem/1"), ("1", r.problem)):
        copy = latfit.Result.__new__(latfit.Result)
        with pytest.raises(ValueError, match="not the state of a latfit.Result"):
            copy.__setstate__(wrong)

