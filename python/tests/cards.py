"""A card deck read in Python, independently of latfit's reader: the fixed columns of the
title, control and reflection cards, each number rounded once, correctly, to float32 from its
decimal text (exact rational arithmetic), as a card's field must be read."""

from fractions import Fraction
import re

import numpy as np


def nearest_float32(exact):
    """The float32 nearest to the rational `exact`, ties to even."""
    guess = np.float32(float(exact))
    candidates = [
        np.nextafter(guess, np.float32(-np.inf)),
        guess,
        np.nextafter(guess, np.float32(np.inf)),
    ]

    def distance(c):
        return abs(Fraction(float(c)) - exact)

    best = min(distance(c) for c in candidates)
    ties = [c for c in candidates if distance(c) == best]
    return min(ties, key=lambda c: int(np.array(c).view(np.uint32)) & 1)


def real_field(text, decimals):
    """A Fortran F field: blanks ignored, blank is 0, no point means `decimals` implied."""
    text = text.replace(" ", "")
    if not text:
        return np.float32(0)
    match = re.fullmatch(r"([+-]?[0-9.]+)(?:[eEdD]([+-]?[0-9]+))?", text)
    assert match, f"not a number: {text!r}"
    mantissa, exponent = match.groups()
    value = Fraction(mantissa) if "." in mantissa else Fraction(int(mantissa), 10**decimals)
    if exponent:
        value *= Fraction(10) ** int(exponent)
    return nearest_float32(value)


def integer_field(text):
    text = text.strip()
    return int(text) if text else 0


def columns(line, first, last):
    return line[first - 1 : last].ljust(last - first + 1)


def read_deck(path):
    """The title, the control card's fields and the reflection cards' columns, every card
    kept (also those without an angle)."""
    with open(path, "rb") as file:
        lines = file.read().decode("latin-1").split("\r\n")
    assert lines[-1] == "", "the last card ends in CR LF"
    lines = lines[:-1]
    for i, line in enumerate(lines):
        if line.startswith("\x1a"):
            lines = lines[:i]
            break
    title, control, cards = lines[0], lines[1], lines[2:]
    deck = {
        "title": title[:80],
        "ICORR": integer_field(columns(control, 1, 5)),
        "ISYM": integer_field(columns(control, 6, 10)),
        "wavelength": real_field(columns(control, 11, 20), 5),
        "wavelength_sigma": real_field(columns(control, 21, 30), 5),
        "zero": real_field(columns(control, 31, 40), 5),
    }
    fields = {"h": (16, 19, 0), "k": (20, 23, 0), "l": (24, 27, 0), "two_theta": (28, 37, 6),
              "sigma": (38, 47, 6), "wavelengths": (48, 57, 6)}
    for name, (first, last, decimals) in fields.items():
        deck[name] = np.array(
            [real_field(columns(card, first, last), decimals) for card in cards], dtype=np.float32
        )
    return deck
