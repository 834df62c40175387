#!/usr/bin/env python3
"""Reads back with Python's json module every JSON document the sample runs write, and checks
it against the fields doc/json.md documents.

  check_json.py EXPORT_SAMPLES GOLDEN_DIR EXAMPLES_DIR DOC_JSON_MD

The tables of doc/json.md are the contract: each object has exactly its section's fields, in
that order, each of its documented type. Floats must be written in the shortest form of the
32-bit float (numpy.float32 reads them back), NaN and infinity only as nulls that the
not_finite note lists, the status must be the golden run's, and the example in the document
must be what the writer writes for examples/CUBIC.KVI.
"""
import json
import os
import re
import shutil
import sys

try:
    import numpy
except ImportError:  # not Debian's python3, or python3-numpy is missing: ctest skips
    print("numpy is not installed: python3-numpy")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from export_cases import Failures, golden_statuses, run_samples  # noqa: E402


class Number(float):
    """A float that keeps the text it was read from."""

    def __new__(cls, text):
        value = super().__new__(cls, text)
        value.text = text
        return value


def load(text):
    def no_constant(name):
        raise ValueError(f"{name} is not JSON")

    return json.loads(text, parse_float=Number, parse_constant=no_constant)


def read_doc(path):
    """{section: [(field, type)]} from the '### `section`' headings and their tables, and the
    example's text."""
    sections, current = {}, None
    with open(path, encoding="utf-8") as f:
        text = f.read()
    for line in text.splitlines():
        heading = re.match(r"^### `([^`]+)`(?: of kind `([^`]+)`)?", line)
        if heading:
            current = heading.group(1) + (":" + heading.group(2) if heading.group(2) else "")
            sections[current] = []
            continue
        row = re.match(r"^\| `([^`]+)` \| ([^|]*) \|", line)
        if row and current:
            sections[current].append((row.group(1), row.group(2).strip()))
    example = re.search(r"```json\n(.*?)```", text, re.S).group(1)
    return sections, example


def type_ok(value, kind):
    if value is None:
        return "null" in kind or kind.startswith("any")
    if kind.startswith("any"):
        return True
    if "integer" in kind:
        return isinstance(value, int) and not isinstance(value, bool)
    if kind.startswith("boolean"):
        return isinstance(value, bool)
    if kind.startswith("string"):
        return isinstance(value, str)
    if kind.startswith("object"):
        return isinstance(value, dict)
    if kind.startswith("array") or "×" in kind:
        return isinstance(value, list)
    if kind.startswith("float") or kind.startswith("double"):
        return isinstance(value, (int, float)) and not isinstance(value, bool)
    raise ValueError(f"undocumented type {kind!r}")


def numbers(value):
    if isinstance(value, list):
        for v in value:
            yield from numbers(v)
    elif isinstance(value, (int, float)) and not isinstance(value, bool):
        yield value


def shortest_float(x):
    """Whether the token is the shortest form of its 32-bit float."""
    if not isinstance(x, Number):
        return True  # an integer token: exact
    return float(x.text) == float(str(numpy.float32(x.text)))


def pointer(doc, path):
    value = doc
    for token in path.split("/")[1:]:
        token = token.replace("~1", "/").replace("~0", "~")
        value = value[int(token)] if isinstance(value, list) else value[token]
    return value


class Checker:
    def __init__(self, sections, failures):
        self.sections = sections
        self.failures = failures

    def object(self, where, section, value, not_finite, nullable=()):
        fields = self.sections[section]
        if not self.failures.check(isinstance(value, dict), where, f"{section} is not an object"):
            return
        self.failures.check(list(value) == [name for name, _ in fields], where,
                            f"{section} fields {list(value)}, documented {[n for n, _ in fields]}")
        for name, kind in fields:
            if name not in value:
                continue
            v = value[name]
            place = f"{where}/{name}"
            if v is None and (place in not_finite or name in nullable):
                continue
            self.failures.check(type_ok(v, kind), where, f"{section}.{name} = {v!r} is not {kind}")
            if kind.startswith("float") or ("float" in kind and isinstance(v, list)):
                for x in numbers(v):
                    self.failures.check(shortest_float(x), where,
                                        f"{section}.{name}: {getattr(x, 'text', x)} is not a float's shortest form")
            if isinstance(v, list) and ("float" in kind or "double" in kind):
                self.matrix_nulls(place, v, not_finite)

    def matrix_nulls(self, place, value, not_finite):
        for i, v in enumerate(value):
            if isinstance(v, list):
                self.matrix_nulls(f"{place}/{i}", v, not_finite)
            elif v is None:
                self.failures.check(f"{place}/{i}" in not_finite, place, f"null at {i} not noted")

    def run(self, where, doc, statuses, case):
        notes = doc.get("notes", [])
        not_finite = set()
        for note in notes:
            if note.get("kind") == "not_finite":
                not_finite = set(note["fields"])
                for field in note["fields"]:
                    self.failures.check(pointer(doc, field) is None, where, f"{field} is not null")
        self.failures.check(not notes or notes[-1].get("kind") == "not_finite" or not not_finite,
                            where, "the not_finite note is not last")

        self.object("", "(top level)", doc, not_finite)
        status = doc["status"]
        stem = case["stem"]
        if stem in statuses:
            self.failures.check(status == statuses[stem], where,
                                f"status {status}, the golden run's {statuses[stem]}")
        self.failures.check((doc["stop"] is None) == (status == 0), where, "stop and status")
        if doc["stop"] is not None:
            self.object("/stop", "stop", doc["stop"], not_finite)
        self.failures.check(doc["title"] == case["title"], where,
                            f"title {doc['title']!r}, not {case['title']!r}")
        self.failures.check(doc["title_encoding"] == ("cp437" if "cp437" in stem else "utf-8"),
                            where, "title_encoding")
        self.object("/settings", "settings", doc["settings"], not_finite)
        for i, w in enumerate(doc["wavelengths"]):
            self.object(f"/wavelengths/{i}", "wavelengths[]", w, not_finite)
        listed = doc["fit"] is not None
        computed = [name for name, _ in self.sections["reflections[]"]]
        computed = computed[computed.index("two_theta_true"):]
        for i, r in enumerate(doc["reflections"]):
            self.object(f"/reflections/{i}", "reflections[]", r, not_finite,
                        () if listed else computed)
        self.failures.check(len(doc["reflections"]) == doc["settings"]["reflection_count"], where,
                            "reflection count")
        if listed:
            self.object("/fit", "fit", doc["fit"], not_finite)
        if doc["correction"] is not None:
            self.object("/correction", "correction", doc["correction"], not_finite)
            for i, c in enumerate(doc["correction"]["cycles"]):
                self.object(f"/correction/cycles/{i}", "correction.cycles[]", c, not_finite)
        for name in ("reciprocal_tensor", "direct_tensor"):
            if doc[name] is not None:
                self.object("/" + name, name, doc[name], not_finite)
        self.failures.check((doc["direct_cell"] is None) == (status != 0), where, "cells and status")
        for name in ("reciprocal_cell", "direct_cell"):
            cell = doc[name]
            if cell is None:
                continue
            self.object("/" + name, "direct_cell", cell, not_finite)
            for p in ("a", "b", "c", "alpha", "beta", "gamma", "volume"):
                self.object(f"/{name}/{p}", "direct_cell.a", cell[p], not_finite)
            self.object(f"/{name}/as_reported", "direct_cell.as_reported", cell["as_reported"],
                        not_finite)
            self.cell_values(where, doc, cell)
        self.object("/cif", "cif", doc["cif"], not_finite)
        self.failures.check(doc["cif"]["may_be_written"] == case["cif_written"], where, "cif verdict")
        if not case["expect_cif"] and status == 0:
            self.failures.check("not finite" in (doc["cif"]["reason"] or ""), where,
                                "no CIF, and the JSON does not say the figures are not finite")
            self.failures.check(bool(not_finite), where, "no not_finite note")
        for i, note in enumerate(notes):
            kind = note.get("kind")
            if self.failures.check(f"notes[]:{kind}" in self.sections, where, f"note kind {kind}"):
                self.object(f"/notes/{i}", f"notes[]:{kind}", note, not_finite)

    def cell_values(self, where, doc, cell):
        """The propagated cell against the full report's (edges to 1e-6 Å as printed; the
        report's single-precision angles near 100° resolve only 7.6e-6°)."""
        dof = doc["fit"]["degrees_of_freedom"]
        reported = cell["as_reported"]["values"]
        for p, i, tolerance in (("a", 0, 1e-6), ("b", 1, 1e-6), ("c", 2, 1e-6),
                                ("alpha", 6, 2e-5), ("beta", 7, 2e-5), ("gamma", 8, 2e-5)):
            v = cell[p]
            if v["value"] is None or reported[i] is None:
                continue
            self.failures.check(abs(v["value"] - reported[i]) <= tolerance * max(1, abs(v["value"])),
                                where, f"{p} {v['value']} against the report's {reported[i]}")
            self.failures.check((v["su"] is None) == (v["constraint"] == "fixed" or dof == 0),
                                where, f"{p}: su {v['su']} with {v['constraint']}, dof {dof}")
            if v["constraint"] == "tied":
                governor = cell[v["tied_to"]]
                self.failures.check(v["value"] == governor["value"] and v["su"] == governor["su"],
                                    where, f"{p} differs from {v['tied_to']}")


def main():
    writer, golden, examples, doc_path = sys.argv[1:5]
    sections, example = read_doc(doc_path)
    statuses = golden_statuses(golden)
    folder, cases = run_samples(writer, golden, examples)
    failures = Failures()
    checker = Checker(sections, failures)
    try:
        for case in cases:
            where = case["stem"] + ".json"
            with open(os.path.join(folder, where), encoding="utf-8") as f:
                text = f.read()
            try:
                doc = load(text)
            except ValueError as e:
                failures.check(False, where, f"not JSON: {e}")
                continue
            checker.run(where, doc, statuses, case)
            if case["stem"] == "examples/CUBIC":
                failures.check(load(example) == doc, "doc/json.md",
                               "the example is not what the writer writes for examples/CUBIC.KVI")
    finally:
        shutil.rmtree(folder)
    return failures.report(len(cases))


if __name__ == "__main__":
    sys.exit(main())
