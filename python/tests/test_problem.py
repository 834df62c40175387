"""latfit.Problem: built from arrays under the card rules, equal to the same problem read from
its file, and clear about what no card can hold."""

import math
import pickle
import warnings

import numpy as np
import pytest

import latfit
from cards import read_deck
from conftest import golden_cases, expected_status

# Every golden data file the card reader reads and whose ISYM names a crystal system.
READABLE = [(c, k) for c, k in golden_cases()
            if expected_status(c) != 255 and c != "abort_invalid_symmetry"]


def problem_of_deck(deck):
    return latfit.Problem(
        deck["h"], deck["k"], deck["l"], deck["two_theta"],
        system=deck["ISYM"], wavelength=deck["wavelength"], sigma=deck["sigma"],
        wavelength_sigma=deck["wavelength_sigma"], wavelengths=deck["wavelengths"],
        zero=deck["zero"], correction=deck["ICORR"], title=deck["title"],
    )


@pytest.mark.parametrize("case,kvi", READABLE, ids=[c for c, _ in READABLE])
def test_float32_arrays_make_the_problem_the_file_holds(case, kvi):
    # Every card's columns, each field rounded once to float32 from its text by exact
    # arithmetic (cards.py), handed over as float32 arrays with the cards without an angle.
    deck = read_deck(kvi)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latfit.DataWarning)  # the 250-card deck
        built = problem_of_deck(deck)
    read = latfit.read_kvi(kvi)
    assert built == read
    assert hash(built) == hash(read)
    assert built.two_theta.dtype == np.float32
    assert latfit.solve(built) == latfit.solve(read)


def tetragonal(**changes):
    columns = dict(
        h=[1, 1, 0, 1, 2, 1, 2],
        k=[0, 1, 0, 0, 0, 1, 1],
        l=[0, 0, 1, 1, 0, 1, 0],
        two_theta=[19.3053, 27.4352, 30.1805, 36.0785, 39.1888, 41.2394, 44.0407],
    )
    settings = dict(system="tetragonal", wavelength=1.54056)
    settings.update(columns)
    settings.update(changes)
    return settings


def make(**changes):
    s = tetragonal(**changes)
    return latfit.Problem(s.pop("h"), s.pop("k"), s.pop("l"), s.pop("two_theta"), **s)


def test_reflections_without_an_angle_are_left_out_with_a_warning():
    with pytest.warns(latfit.DataWarning) as caught:
        p = make(h=[1, 9, 1, 0, 9], k=[0, 9, 1, 0, 9], l=[0, 9, 0, 1, 9],
                 two_theta=[19.3053, -5.0, 27.4352, 30.1805, 0.0])
    assert [str(w.message) for w in caught] == [
        "2 reflection(s) with two_theta <= 0 left out, as a card without an angle is (at 1, 4)"
    ]
    assert caught[0].filename == __file__  # points at the caller
    assert p == make(h=[1, 1, 0], k=[0, 1, 0], l=[0, 0, 1], two_theta=[19.3053, 27.4352, 30.1805])
    assert len(p) == p.cards_with_angle == 3


def test_the_first_200_reflections_are_used():
    n = 230
    used = r"^only the first 200 of 230 reflections are used$"
    with pytest.warns(latfit.DataWarning, match=used):
        p = make(h=np.ones(n), k=np.zeros(n), l=np.zeros(n), two_theta=np.linspace(10, 100, n))
    assert len(p) == 200 and p.cards_with_angle == 230
    assert p.two_theta[-1] == np.float32(np.linspace(10, 100, n)[199])


def test_card_defaults_for_sigma_and_wavelengths():
    p = make(sigma=[0.02, 0.0, -1.0, 0.03, 0.0, 0.0, 0.0], wavelengths=[0, 1.54439, -1, 0, 0, 0, 0])
    assert p.sigma.tolist() == np.float32([0.02, 0.1, 0.1, 0.03, 0.1, 0.1, 0.1]).tolist()
    q = p.q_factor
    assert q[0] == q[2] == np.float32(4) / (np.float32(1.54056) * np.float32(1.54056))
    assert q[1] == np.float32(4) / (np.float32(1.54439) * np.float32(1.54439))
    assert make(sigma=0.05).sigma.tolist() == [np.float32(0.05)] * 7  # one for all


def test_float64_values_are_rounded_to_the_nearest_float32():
    values = np.array([19.30530000001, 27.4352, 30.1805, 36.0785, 39.1888, 41.2394, 44.0407])
    assert make(two_theta=values) == make(two_theta=values.astype(np.float32))
    assert make(two_theta=list(values)).two_theta.tolist() == values.astype(np.float32).tolist()


def test_settings_and_their_names():
    p = make(system="Monoclinic_B", correction="zero", cycles=3, zero=0.05, title="A TITLE  ")
    assert (p.system, p.isym, p.correction, p.icorr, p.cycles) == ("monoclinic-b", 3, "zero", 3, 3)
    assert p.zero == float(np.float32(0.05)) and p.title == "A TITLE"
    assert make(system=np.int64(9)).system == "cubic"
    q = make(correction="q")
    assert (q.correction, q.icorr, q.cycles) == ("q", -1, None)
    assert make(correction="zero").cycles == 10
    assert make().correction is None and make().icorr == 0
    assert repr(make(title="TETRA")) == (
        "<latfit.Problem 'TETRA' tetragonal, 7 reflections, wavelength 1.54056>")


SYSTEMS = ("one of triclinic, monoclinic-c, monoclinic-b, monoclinic-a, orthorhombic, "
           "tetragonal, hexagonal, rhombohedral, cubic, or ISYM 1 to 9")
SEVEN = [19.3, 27.4, 30.1, 36.0, 39.1, 41.2, 44.0]

BAD = [
    (dict(h=[1, 1]), ValueError,
     "h, k, l and two_theta have 2, 7, 7 and 7 values: one for each reflection in each"),
    (dict(two_theta=SEVEN[:1] + [math.nan] + SEVEN[2:]), ValueError, "two_theta[1] is NaN"),
    (dict(l=[0, 0, 1, np.inf, 0, 1, 0]), ValueError, "l[3] is infinite"),
    (dict(sigma=[0.1] * 6 + [math.nan]), ValueError, "sigma[6] is NaN"),
    (dict(sigma=[0.1] * 6), ValueError, "sigma has 6 values, two_theta 7"),
    (dict(wavelength=math.nan), ValueError, "wavelength is NaN"),
    (dict(zero=1e300), ValueError, "zero = 1e+300 lies beyond single precision"),
    (dict(two_theta=SEVEN[:1] + [1e300] + SEVEN[2:]), ValueError,
     "two_theta[1] = 1e+300 lies beyond single precision"),
    (dict(system="tetragnal"), ValueError, "unknown crystal system 'tetragnal': " + SYSTEMS),
    (dict(system=10), ValueError, "unknown crystal system 10: " + SYSTEMS),
    (dict(system=True), TypeError,
     "system must be a crystal system's name or its ISYM number, not True"),
    (dict(h=["1", "1", "0", "1", "2", "1", "2"]), TypeError, "h must hold numbers, not <U1"),
    (dict(k=np.zeros((7, 1))), ValueError, "k must be one-dimensional, not of shape (7, 1)"),
    (dict(correction="zero", cycles=0), ValueError,
     "cycles must be a whole number from 1 to 99999, not 0"),
    (dict(correction="q", cycles=3), ValueError,
     "cycles counts the zero's refinement cycles: give correction='zero'"),
    (dict(correction="both"), ValueError,
     "correction must be 'zero', 'q', None or a card's ICORR (-9999 to 99999), not 'both'"),
    (dict(title="X" * 81), ValueError, "the title has 81 bytes, a card 80"),
    (dict(title="TWO\r\nLINES"), ValueError, "the title holds a line end or an end-of-file mark"),
]


@pytest.mark.parametrize("changes,error,message", BAD,
                         ids=[f"{next(iter(c))}-{i}" for i, (c, _, _) in enumerate(BAD)])
def test_what_no_card_holds_is_an_error(changes, error, message):
    with pytest.raises(error) as raised:
        make(**changes)
    assert str(raised.value) == message


def test_a_problem_is_a_value():
    p = make(correction="zero", title="T")
    copy = pickle.loads(pickle.dumps(p))
    assert copy == p and copy is not p and hash(copy) == hash(p)
    assert p != make(correction="q", title="T") and p != "T"
    with pytest.raises(AttributeError):
        p.title = "other"
    with pytest.raises(ValueError, match="^these bytes are no state of a latfit value$"):
        pickle.loads(pickle.dumps(p).replace(b"latfit.Problem/1", b"latfit.Problem/9"))


def test_a_file_that_names_no_crystal_system_stops_when_solved(golden_dir):
    p = latfit.read_kvi(golden_dir / "abort_invalid_symmetry" / "BADSYM.KVI")
    assert p.system is None and p.isym == 10 and len(p) == 0
    r = latfit.solve(p)
    assert (r.status, r.stop) == (1, "invalid crystal-system code")


def test_a_missing_file_is_the_usual_oserror(tmp_path):
    with pytest.raises(FileNotFoundError):
        latfit.read_kvi(tmp_path / "NONE.KVI")


@pytest.mark.parametrize("text,message", [
    (b"TITLE\r\n    0    9   1.54056\r\n    1             1   0   0   19.3218\r\nNO END",
     "{}, line 4: the last line has no CR LF at its end"),
    (b"TITLE\r\n", "{}, line 2: the file ends before this line (needed for (2I5,3F10.5))"),
])
def test_a_file_the_cards_cannot_be_read_from_is_a_data_file_error(tmp_path, text, message):
    path = tmp_path / "BAD.KVI"
    path.write_bytes(text)
    with pytest.raises(latfit.DataFileError) as raised:
        latfit.read_kvi(path)
    assert isinstance(raised.value, OSError) and raised.value.filename == str(path)
    assert str(raised.value) == message.format(path)
