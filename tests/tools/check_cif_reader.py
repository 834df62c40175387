#!/usr/bin/env python3
"""Compares latfit's CIF reader with gemmi's (Debian's python3-gemmi) on every CIF given.

  check_cif_reader.py --dump CIF_DUMP --work DIR [--samples EXPORT_SAMPLES GOLDEN EXAMPLES]
                      PATH...

PATH is a CIF or a folder searched for *.cif. With --samples, the CIFs latfit writes for the
golden problems and examples are made in DIR and compared too; DIR also gets a few large or
deeply odd files made here. For each file: both readers accept it or both refuse it; when
both accept, they hold the same blocks, save frames, items and loops, with the same values
as text and the same kind of quoting. Line numbers of errors are not compared (the readers
place some faults differently); our error must name a line.

The numbers are checked without gemmi: every value's text that is a CIF number by the
pattern below is one our reader reads, to the same double as Python's correctly rounded
float() of its digits, and its s.u. is the parenthesised digits times the unit of the
mantissa's last digit (1.2e-3(4): 4e-4); no other text reads as a number.

Where gemmi and CIF 1.1 part, the difference is one of the named exceptions below, and the
script reports which fired.
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

try:
    import gemmi
except ImportError:  # not Debian's python3, or python3-gemmi is missing: ctest skips
    print("gemmi is not installed: python3-gemmi")
    sys.exit(77)

BOM = b"\xef\xbb\xbf"

# Changes made to a file before gemmi reads it, where our reader takes what gemmi refuses.
INPUT_EXCEPTIONS = {
    # A UTF-8 byte-order mark, which editors put first: we skip it, gemmi refuses the file.
    "byte_order_mark": (lambda raw: raw.startswith(BOM), lambda raw: raw[len(BOM):]),
    # A lone CR ends a line for us (old Mac files); gemmi takes only LF and CR LF.
    "lone_cr_line_ends": (
        lambda raw: b"\r" in raw.replace(b"\r\n", b""),
        lambda raw: raw.replace(b"\r\n", b"\n").replace(b"\r", b"\n")),
}

# Files we refuse by CIF 1.1 and gemmi accepts: (our error's words, why).
VERDICT_EXCEPTIONS = {
    "empty_block_code": ("data_ needs a block code", "CIF 1.1 requires a block code"),
    "global_block": ("global_ belongs to STAR", "CIF 1.1 has no global_ blocks"),
    "stop_word": ("stop_ belongs to STAR", "CIF 1.1 has no stop_"),
    "control_byte": ("a control byte", "CIF 1.1 forbids control bytes; gemmi passes them in "
                     "quoted values, text fields and comments"),
    "comment_not_utf8": ("not part of UTF-8 text", "gemmi does not decode comments"),
    "duplicate_name_in_save_frame": ("is given twice in save_", "gemmi checks duplicates in "
                                     "data blocks only"),
    "quote_closed_before_hash": ("unterminated quoted value", "CIF 1.1 closes a quote only "
                                 "before a blank; gemmi closes one before '#' too"),
    "loop_without_values": ("a loop_ with no values", "CIF 1.1 requires a loop's values; gemmi "
                            "takes a loop without them unless a data name follows"),
}


NUMBER = re.compile(r"^[+-]?(\d+\.?(\d*)|\.(\d+))([eE]([+-]?\d+))?(\((\d+)\))?$")


def number_of(text):
    """(value, su or None) of a CIF number from its digits, or None."""
    m = NUMBER.match(text)
    if not m:
        return None
    mantissa = text[:m.end(4) if m.group(4) else m.end(1)]
    decimals = len(m.group(2) or m.group(3) or "")
    exponent = int(m.group(5)) if m.group(5) else 0
    try:
        value = float(mantissa)
        su = float(f"{m.group(7)}e{exponent - decimals}") if m.group(7) else None
    except OverflowError:
        return None
    if math.isinf(value) or (su is not None and math.isinf(su)):
        return None
    # float() takes an underflow to 0, which the reader refuses as out of range
    digits = m.group(1)
    if (value == 0 and digits.strip("0.")) or (su == 0 and m.group(7).strip("0")):
        return None
    return value, su


def check_numbers(path, mine):
    """Our numbers against number_of for every value's text."""
    read = {text: (value, su) for text, value, su in mine["numbers"]}
    texts = set()
    for block in mine["blocks"]:
        for frame in [block] + block["frames"]:
            texts.update(item[1] for item in frame["items"])
            for loop in frame["loops"]:
                texts.update(v[0] for v in loop["values"])
    failures = []
    for text in sorted(texts):
        expected = number_of(text)
        got = read.get(text)
        if expected is None and got is None:
            continue
        if expected is None or got is None or expected[0] != got[0] or expected[1] != got[1]:
            failures.append(f"{path}: the number {text!r}: ours {got}, expected {expected}")
    return failures, len(read)


def ours(dump, path):
    out = subprocess.run([dump, path], capture_output=True, check=True)
    return json.loads(out.stdout)


def value_of_raw(raw):
    """gemmi's raw value as our (text, kind)."""
    if raw == "?":
        return ["?", "unknown"]
    if raw == ".":
        return [".", "inapplicable"]
    if raw.startswith(";") and "\n" in raw:
        # gemmi keeps the text field's CR LF; we make every line end LF (text_field_line_ends)
        return [gemmi.cif.as_string(raw).replace("\r\n", "\n"), "text_field"]
    if raw[0] in "'\"":
        return [raw[1:-1], "single_quoted" if raw[0] == "'" else "double_quoted"]
    return [raw, "unquoted"]


def frame_model(block):
    items, loops, frames = [], [], []
    for item in block:
        if item.pair is not None:
            items.append([item.pair[0]] + value_of_raw(item.pair[1]))
        elif item.loop is not None:
            loop = item.loop
            loops.append({"names": list(loop.tags),
                          "values": [value_of_raw(v) for v in loop.values]})
        elif item.frame is not None:
            frames.append(item.frame)
    return {"code": block.name, "items": items, "loops": loops}, frames


def theirs(raw, work):
    """gemmi's model of the bytes, or the text of its refusal."""
    path = os.path.join(work, "gemmi_input.cif")
    with open(path, "wb") as f:
        f.write(raw)
    try:
        document = gemmi.cif.read_file(path)
        blocks = []
        for block in document:
            model, frames = frame_model(block)
            model["frames"] = [frame_model(frame)[0] for frame in frames]
            blocks.append(model)
        return True, blocks
    except (RuntimeError, ValueError) as e:  # a syntax error, or bytes Python cannot decode
        return False, str(e)


def compare(path, dump, work, fired):
    """Failures, as text; empty when the readers agree or differ by a named exception."""
    with open(path, "rb") as f:
        raw = f.read()
    mine = ours(dump, path)
    failures = []
    if mine["accepted"]:
        failures, count = check_numbers(path, mine)
        fired["numbers compared"] = fired.get("numbers compared", 0) + count
        del mine["numbers"]
    for name, (applies, change) in INPUT_EXCEPTIONS.items():
        if applies(raw):
            raw = change(raw)
            fired.setdefault(name, []).append(path)
    accepted, model = theirs(raw, work)
    if mine["accepted"] and accepted:
        if mine["blocks"] != model:
            failures.append(f"{path}: the readers differ\n  ours:  {json.dumps(mine['blocks'])[:2000]}"
                            f"\n  gemmi: {json.dumps(model)[:2000]}")
        return failures
    if not mine["accepted"] and not accepted:
        error = mine["error"]
        if error["line"] < 1:
            return [f"{path}: our error names no line: {error['message']}"]
        return []
    if mine["accepted"]:
        return failures + [f"{path}: we accept it, gemmi refuses it: {model}"]
    message = mine["error"]["message"]
    for name, (words, _why) in VERDICT_EXCEPTIONS.items():
        if words in message:
            fired.setdefault(name, []).append(path)
            return []
    return [f"{path}: we refuse it ({message}), gemmi accepts it"]


def made_files(work):
    """Files too large or too repetitive to keep as fixtures."""
    folder = os.path.join(work, "made")
    os.makedirs(folder, exist_ok=True)
    rows = "".join(f"{i} {20 + i * 1e-4:.4f}(5) 'p {i}'\n" for i in range(100000))
    cases = {
        "huge_loop.cif": "data_huge\nloop_\n_pd_peak_id\n_pd_peak_2theta_centroid\n_x\n" + rows,
        "huge_loop_short_row.cif":
            "data_huge\nloop_\n_pd_peak_id\n_pd_peak_2theta_centroid\n_x\n" + rows + "1 2\n",
        "many_blocks.cif": "".join(f"data_b{i}\n_x {i}\n" for i in range(5000)),
        "nested_frames.cif": "data_a\n" + "save_f\n" * 2000 + "save_\n" * 2000,
        "nested_loops.cif": "data_a\n" + "loop_\n" * 2000 + "_x 1\n",
        "long_text_field.cif": "data_a\n_x\n;" + "a" * 100000 + "\n" + "b\n" * 10000 + ";\n",
    }
    paths = []
    for name, text in cases.items():
        path = os.path.join(folder, name)
        with open(path, "w", encoding="ascii", newline="") as f:
            f.write(text)
        paths.append(path)
    return paths


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dump", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--samples", nargs=3, metavar=("EXPORT_SAMPLES", "GOLDEN", "EXAMPLES"))
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    files = []
    for p in args.paths:
        if os.path.isdir(p):
            files += sorted(os.path.join(d, f) for d, _, fs in os.walk(p) for f in fs
                            if f.endswith(".cif"))
        else:
            files.append(p)
    if args.samples:
        samples = os.path.join(args.work, "samples")
        os.makedirs(samples, exist_ok=True)
        subprocess.run(list(args.samples) + [samples], check=True, stdout=subprocess.DEVNULL)
        written = sorted(os.path.join(d, f) for d, _, fs in os.walk(samples) for f in fs
                         if f.endswith(".cif"))
        if not written:
            print("no CIF written by the samples")
            return 1
        files += written
    files += made_files(args.work)

    failures, fired = [], {}
    with tempfile.TemporaryDirectory(dir=args.work) as scratch:
        for path in files:
            failures += compare(path, args.dump, scratch, fired)
    numbers = fired.pop("numbers compared", 0)
    for name, paths in sorted(fired.items()):
        print(f"exception {name}: {len(paths)} file(s), e.g. {os.path.basename(paths[0])}")
    print(f"{numbers} distinct numbers compared with Python's reading of their digits")
    print(f"{len(files)} CIFs compared, {len(failures)} failures")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
