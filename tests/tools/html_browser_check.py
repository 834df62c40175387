#!/usr/bin/python3
"""The HTML report in a real browser: headless Chromium renders and dumps the page of each
bundled example, of a problem one reflection short (a stopped run), of the 200-reflection
triclinic benchmark problem and of a problem whose title is markup.

For each page it checks
  - the page file: well-formed XML (the page is written so), every inline SVG well-formed on
    its own with a <title> and a <desc>, nothing that would fetch or run anything;
  - the DOM Chromium builds (--dump-dom): the title as text, the cell against the full report
    of the real latfit binary, one residual point per reflection, the flagged marks against an
    independent numpy refit (tests/tools/diagnostics_reference.py), a complete reflection
    table, the stop message of a stopped run;
  - the rendering: a screenshot of the page is not blank and shows the points' colour; a
    screenshot of the residual plot alone holds drawn points inside its frame and labels
    outside it; no two texts of a plot overlap and none leaves it (their boxes measured by the
    browser in a test copy of the plots that carries a script; the page itself has none); the
    200-reflection page prints on A4.

  /usr/bin/python3 tests/tools/html_browser_check.py --page-writer build/release/tests/latfit_html_page \
      --latfit build/release/latfit --source . --work /tmp/html-check [--doc doc]

--doc DIR copies the screenshots of the bundled examples there. Exits 77 (skipped) when
Chromium or numpy is missing, 1 when a check fails.
"""
import argparse
import concurrent.futures
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

try:
    import numpy as np
except ImportError:  # Debian's python3-numpy, for /usr/bin/python3
    print("numpy is missing (apt-get install python3-numpy)", file=sys.stderr)
    sys.exit(77)

SVG = "{http://www.w3.org/2000/svg}"
WINDOW = (1000, 1400)  # the page screenshots, those in doc/ included
POINT_COLOUR = (0x1F, 0x4E, 0x9C)
FLAG_COLOUR = (0xC0, 0x39, 0x2B)
ESCAPED_TITLE = "<script>alert(1)</script>"

failures = []


def check(condition, case, message):
    if not condition:
        failures.append("%s: %s" % (case, message))
    return condition


# --- PNG -------------------------------------------------------------------------------------

def decode_png(path):
    """An 8-bit RGB or RGBA PNG as an array of rows of RGB pixels."""
    data = open(path, "rb").read()
    pos, idat, width, height, bpp = 8, [], 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unexpected PNG format: depth %d, colour type %d" % (depth, colour))
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    raw = np.frombuffer(zlib.decompress(b"".join(idat)), dtype=np.uint8)
    raw = raw.reshape(height, width * bpp + 1)
    out = np.zeros((height, width * bpp), dtype=np.uint8)
    prev = np.zeros(width * bpp, dtype=np.int32)
    for y in range(height):
        kind, line = raw[y, 0], raw[y, 1:].astype(np.int32)
        if kind == 0:
            cur = line
        elif kind == 1:  # Sub: a running sum along the row, per channel
            cur = (np.cumsum(line.reshape(width, bpp), axis=0) & 255).reshape(-1)
        elif kind == 2:  # Up
            cur = (line + prev) & 255
        else:  # Average and Paeth depend on the pixel to the left: one at a time
            cur, up, filt = [0] * (width * bpp), prev.tolist(), line.tolist()
            for i in range(width * bpp):
                a = cur[i - bpp] if i >= bpp else 0
                b = up[i]
                if kind == 3:
                    predicted = (a + b) >> 1
                else:
                    c = up[i - bpp] if i >= bpp else 0
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    predicted = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                cur[i] = (filt[i] + predicted) & 255
            cur = np.array(cur, dtype=np.int32)
        out[y] = cur
        prev = cur
    return out.reshape(height, width, bpp)[:, :, :3]


def near(image, colour, tolerance=24):
    return np.all(np.abs(image.astype(np.int32) - np.array(colour)) <= tolerance, axis=2)


# --- the DOM ---------------------------------------------------------------------------------

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


class Element:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children, self.text = tag, dict(attrs), parent, [], []

    def classes(self):
        return (self.attrs.get("class") or "").split()

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()

    def find_all(self, tag=None, cls=None, id=None):
        return [e for e in self.walk() if (tag is None or e.tag == tag)
                and (cls is None or cls in e.classes()) and (id is None or e.attrs.get("id") == id)]

    def find(self, **kw):
        found = self.find_all(**kw)
        return found[0] if found else None

    def all_text(self):
        return "".join(part if isinstance(part, str) else part.all_text() for part in self.text)


class TreeBuilder(html.parser.HTMLParser):
    """Chromium's dump is serialised HTML: a small tree of it, void elements closed."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", {}, None)
        self.current = self.root

    def handle_starttag(self, tag, attrs):
        e = Element(tag, attrs, self.current)
        self.current.children.append(e)
        self.current.text.append(e)
        if tag not in VOID:
            self.current = e

    def handle_startendtag(self, tag, attrs):
        e = Element(tag, attrs, self.current)
        self.current.children.append(e)
        self.current.text.append(e)

    def handle_endtag(self, tag):
        e = self.current
        while e is not self.root and e.tag != tag:
            e = e.parent
        if e is not self.root:
            self.current = e.parent

    def handle_data(self, data):
        self.current.text.append(data)


def parse_dom(text):
    builder = TreeBuilder()
    builder.feed(text)
    builder.close()
    return builder.root


# --- Chromium --------------------------------------------------------------------------------

class Browser:
    def __init__(self, executable, work):
        self.executable, self.work = executable, work

    def run(self, url, *extra):
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.work)
        command = [self.executable, "--headless", "--disable-gpu", "--disable-background-networking",
                   "--disable-component-update", "--disable-sync", "--no-first-run",
                   "--hide-scrollbars", "--user-data-dir=" + profile]
        if os.geteuid() == 0:  # Chromium's sandbox refuses to run as root
            command.append("--no-sandbox")
        command += list(extra) + [url]
        try:
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, timeout=120)
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        return done

    def dump_dom(self, path):
        done = self.run("file://" + path, "--dump-dom", "--virtual-time-budget=5000")
        if done.returncode != 0:
            raise RuntimeError("chromium --dump-dom failed: " + done.stderr.decode(errors="replace")[-2000:])
        return done.stdout.decode("utf-8")

    def print_to_pdf(self, path, pdf):
        done = self.run("file://" + path, "--print-to-pdf=" + pdf, "--no-pdf-header-footer")
        if done.returncode != 0 or not os.path.exists(pdf):
            raise RuntimeError("chromium --print-to-pdf failed: " + done.stderr.decode(errors="replace")[-2000:])
        return open(pdf, "rb").read()

    def screenshot(self, path, png, size):
        done = self.run("file://" + path, "--screenshot=" + png, "--window-size=%d,%d" % size)
        if done.returncode != 0 or not os.path.exists(png):
            raise RuntimeError("chromium --screenshot failed: " + done.stderr.decode(errors="replace")[-2000:])
        return decode_png(png)


# --- the real binary's full report and the numpy reference -----------------------------------

def run_latfit(latfit, kvi, name, work):
    folder = tempfile.mkdtemp(prefix="run-" + name + "-", dir=work)
    shutil.copyfile(kvi, os.path.join(folder, name + ".KVI"))
    with open(os.path.join(folder, "darvelo.mem"), "wb") as f:
        f.write(name.encode() + b"\r\n")
    done = subprocess.run([latfit], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, timeout=60)
    full = open(os.path.join(folder, name + ".KVO"), "rb").read().decode("latin-1")
    shutil.rmtree(folder, ignore_errors=True)
    return done.returncode, full.split("\r\n")


def full_report_cell(lines):
    """The direct cell a b c alpha beta gamma and their e.s.d.s from the full report."""
    start = lines.index("DIRECT ELEMENTS.")
    for i in range(start, len(lines)):
        if lines[i].startswith(" VECTORS IN A** 1"):
            values = [float(v) for v in lines[i + 1].split()]
            esds = [float(v) for v in lines[i + 2].split()]
            keep = [0, 1, 2, 6, 7, 8]  # the edges and the angles, not the cosines
            return [values[k] for k in keep], [esds[k] for k in keep]
    raise ValueError("no direct cell in the full report")


def reflections_read(lines):
    for line in lines:
        m = re.match(r"^\s*(\d+) REFLECTIONS READ", line)
        if m:
            return int(m.group(1))
    raise ValueError("no reflection count in the full report")


def reference_flags(source, kvi):
    done = subprocess.run([sys.executable, os.path.join(source, "tests/tools/diagnostics_reference.py"), kvi],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    if done.returncode != 0:
        raise RuntimeError("diagnostics_reference.py failed: " + done.stderr.decode())
    ref = json.loads(done.stdout)
    limit = 2.0 * ref["p"] / ref["n"]
    flags, borderline = [], []
    for row in ref["reflections"]:
        lev, rs = row["leverage"], row["rstudent"]
        flags.append(lev > limit or (rs is not None and abs(rs) > 2) or lev >= 1 - 1e-9)
        borderline.append(abs(lev - limit) < 1e-6 * limit or (rs is not None and abs(abs(rs) - 2) < 1e-6))
    return flags, borderline


def parse_su(text):
    """'5.64014(10)' as (5.64014, 0.00010); '90' as (90, None)."""
    m = re.fullmatch(r"(-?\d+)(?:\.(\d+))?(?:\((\d+)\))?", text.strip())
    if not m:
        raise ValueError("not a value with an s.u.: %r" % text)
    value = float(m.group(1) + ("." + m.group(2) if m.group(2) else ""))
    if m.group(3) is None:
        return value, None
    places = len(m.group(2) or "")
    return value, int(m.group(3)) * 10.0 ** -places


# --- the checks ------------------------------------------------------------------------------

SELF_CONTAINED = [
    (re.compile(r"<script", re.I), "a script element"),
    (re.compile(r"<(link|img|iframe|object|embed|image|use)\b", re.I), "an element that loads something"),
    (re.compile(r"\b(src|href)\s*=", re.I), "a src or href attribute"),
    (re.compile(r"url\(|@import", re.I), "a CSS url() or @import"),
    (re.compile(r"\bon[a-z]+\s*=", re.I), "an event handler attribute"),
]


def check_page_file(case, page):
    text = page.decode("utf-8")
    try:
        ET.fromstring(page)
    except ET.ParseError as e:
        check(False, case, "the page is not well-formed XML: %s" % e)
    # The namespace URIs are names, not fetches.
    stripped = re.sub(r'xmlns="[^"]*"', "", text)
    for pattern, what in SELF_CONTAINED:
        check(not pattern.search(stripped), case, "the page holds %s" % what)
    check(not re.search(r"https?://", stripped), case, "the page names a URL")
    if case == "ESCAPE":
        check("&lt;script&gt;alert(1)&lt;/script&gt;" in text, case, "the escaped title is missing")
    svgs = re.findall(r"<svg\b.*?</svg>", text, re.S)
    for svg in svgs:
        try:
            root = ET.fromstring(svg)
        except ET.ParseError as e:
            check(False, case, "an SVG is not well-formed XML on its own: %s" % e)
            continue
        first = [child.tag for child in list(root)[:2]]
        check(first == [SVG + "title", SVG + "desc"], case,
              "SVG %s does not start with <title> and <desc>" % root.get("id"))
        check(all((e.text or "").strip() for e in list(root)[:2]), case, "an SVG's title or desc is empty")
    return svgs


TEXT_BOXES_SCRIPT = """
<pre id="boxes"></pre>
<script>
const out = [];
for (const svg of document.querySelectorAll('svg')) {
  const vb = svg.viewBox.baseVal;
  const boxes = [...svg.querySelectorAll('text')].map(t => {
    const b = t.getBBox(), m = t.getCTM(), s = svg.getCTM().inverse().multiply(m);
    const p = [[b.x, b.y], [b.x + b.width, b.y], [b.x, b.y + b.height], [b.x + b.width, b.y + b.height]]
      .map(([x, y]) => [s.a * x + s.c * y + s.e, s.b * x + s.d * y + s.f]);
    const xs = p.map(q => q[0]), ys = p.map(q => q[1]);
    return {text: t.textContent, x0: Math.min(...xs), x1: Math.max(...xs), y0: Math.min(...ys), y1: Math.max(...ys)};
  });
  out.push({id: svg.id, width: vb.width, height: vb.height, boxes});
}
document.getElementById('boxes').textContent = JSON.stringify(out);
</script>
"""


def check_text_boxes(case, browser, svgs, work):
    """No two texts of a plot overlap, and each lies inside the plot's picture."""
    if not svgs:
        return
    path = os.path.join(work, case + "-text-boxes.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0">'
                + "".join(svgs) + TEXT_BOXES_SCRIPT + "</body></html>")
    dom = parse_dom(browser.dump_dom(path))
    pre = dom.find(tag="pre", id="boxes")
    if not check(pre is not None and pre.all_text().strip(), case, "the text boxes were not measured"):
        return
    for plot in json.loads(pre.all_text()):
        boxes = plot["boxes"]
        check(len(boxes) >= 6, case, "plot %s has only %d texts" % (plot["id"], len(boxes)))
        for b in boxes:
            check(b["x0"] >= -0.5 and b["y0"] >= -0.5 and b["x1"] <= plot["width"] + 0.5
                  and b["y1"] <= plot["height"] + 0.5, case,
                  "plot %s: %r leaves the picture" % (plot["id"], b["text"]))
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                a, b = boxes[i], boxes[j]
                # Glyph boxes include the line's leading; half a pixel of touch is no overlap.
                overlap = (min(a["x1"], b["x1"]) - max(a["x0"], b["x0"]) > 0.5
                           and min(a["y1"], b["y1"]) - max(a["y0"], b["y0"]) > 0.5)
                check(not overlap, case, "plot %s: %r overlaps %r" % (plot["id"], a["text"], b["text"]))


def check_residual_rendering(case, browser, svgs, work, expect_flags):
    svg = next((s for s in svgs if 'id="residuals"' in s), None)
    if not check(svg is not None, case, "no residual plot"):
        return
    root = ET.fromstring(svg)
    frame = next(e for e in root.iter(SVG + "rect") if e.get("class") == "frame")
    x, y, w, h = (float(frame.get(k)) for k in ("x", "y", "width", "height"))
    size = (int(float(root.get("width"))), int(float(root.get("height"))))
    path = os.path.join(work, case + "-residuals.html")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head>'
                '<body style="margin:0;background:#fff">' + svg + "</body></html>")
    image = browser.screenshot(path, os.path.join(work, case + "-residuals.png"), size)
    inside = image[int(y) + 2:int(y + h) - 1, int(x) + 2:int(x + w) - 1]
    outside = image.copy()
    outside[int(y) - 1:int(y + h) + 2, int(x) - 1:int(x + w) + 2] = 255
    check(near(inside, POINT_COLOUR, 40).sum() > 40, case, "the residual plot's frame holds no drawn points")
    if expect_flags:
        check(near(inside, FLAG_COLOUR, 40).sum() > 10, case, "the flagged points are not drawn")
    dark = np.all(outside < 120, axis=2).sum()
    check(dark > 200, case, "the residual plot has no labels outside its frame (%d dark pixels)" % dark)


def check_page_screenshot(case, image, expect_points):
    white = np.all(image >= 250, axis=2)
    check(white.mean() < 0.98, case, "the page looks blank (%.1f %% white)" % (100 * white.mean()))
    colours = len(np.unique(image.reshape(-1, 3)[::7], axis=0))
    check(colours > 20, case, "the page has only %d colours" % colours)
    if expect_points:
        check(near(image, POINT_COLOUR, 40).sum() > 100, case, "the page shows no plotted points")


def check_print(case, browser, page, work):
    """The print stylesheet asks for A4: every page of the printed PDF is 210 x 297 mm."""
    pdf = browser.print_to_pdf(page, os.path.join(work, case + ".pdf"))
    boxes = re.findall(rb"/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]", pdf)
    check(boxes, case, "the printed PDF has no pages")
    for w, h in boxes:
        check(abs(float(w) - 595.3) < 1.5 and abs(float(h) - 841.9) < 1.5, case,
              "a printed page is %s x %s pt, not A4" % (w.decode(), h.decode()))


def check_dom(case, dom, title, expectation):
    h1 = dom.find(tag="h1")
    check(h1 is not None and h1.all_text().strip() == title, case,
          "the title reads %r, not %r" % (h1.all_text().strip() if h1 else None, title))
    check(not dom.find(tag="script"), case, "the DOM holds a script element")
    for svg in dom.find_all(tag="svg"):
        kids = [c.tag for c in svg.children[:2]]
        check(kids == ["title", "desc"], case, "an SVG in the DOM lacks its title and desc")

    n = expectation["reflections"]
    if expectation.get("stop"):
        stop = dom.find(cls="stop")
        check(stop is not None and expectation["stop"] in stop.all_text(), case,
              "the stop message is missing")
        check(dom.find(tag="svg", id="residuals") is None, case, "a stopped run has a residual plot")
        table = dom.find(tag="table", id="reflections")
        rows = table.find(tag="tbody").find_all(tag="tr") if table else []
        check(len(rows) == n, case, "%d reflections read listed, %d read" % (len(rows), n))
        return

    check(dom.find(cls="stop") is None, case, "a normal run's page has a stop message")
    values, esds = expectation["cell"]
    for k, name in enumerate(["a", "b", "c", "alpha", "beta", "gamma"]):
        td = dom.find(tag="td", id="cell-" + name)
        if not check(td is not None, case, "no cell value " + name):
            continue
        value, su = parse_su(td.all_text())
        if esds[k] == 0:
            check(su is None and abs(value - values[k]) < 1e-4, case,
                  "%s reads %s, the full report %.6f" % (name, td.all_text(), values[k]))
            continue
        if not check(su is not None, case, "%s has no s.u.: %s" % (name, td.all_text())):
            continue
        check(abs(value - values[k]) <= su, case,
              "%s reads %s, the full report %.6f" % (name, td.all_text(), values[k]))
        check(abs(su - esds[k]) <= 0.5 * su / int(re.search(r"\((\d+)\)", td.all_text()).group(1))
              + 1e-6 + 0.02 * esds[k], case,
              "the s.u. of %s reads %s, the full report's e.s.d. %.6f" % (name, td.all_text(), esds[k]))
    v = dom.find(tag="td", id="cell-volume")
    if check(v is not None, case, "no volume"):
        a, b, c = values[:3]
        ca, cb, cg = (np.cos(np.radians(t)) for t in values[3:])
        volume = a * b * c * np.sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg)
        value, su = parse_su(v.all_text())
        check(abs(value - volume) <= (su or 0) + 1e-5 * volume, case,
              "V reads %s, the full report's cell gives %.4f" % (v.all_text(), volume))

    residuals = dom.find(tag="svg", id="residuals")
    leverages = dom.find(tag="svg", id="leverages")
    table = dom.find(tag="table", id="reflections")
    if not check(residuals is not None and leverages is not None and table is not None, case,
                 "a plot or the reflection table is missing"):
        return
    points = residuals.find_all(tag="g", cls="pt")
    check(len(points) == n, case, "%d residual points for %d reflections" % (len(points), n))
    check(all(p.find(tag="title") is not None and re.match(r"-?\d+ -?\d+ -?\d+: ", p.find(tag="title").all_text())
              for p in points), case, "a residual point lacks its h k l tooltip")
    rows = table.find(tag="tbody").find_all(tag="tr")
    check(len(rows) == n, case, "the reflection table has %d rows for %d reflections" % (len(rows), n))
    check(all(len(r.find_all(tag="td")) == 12 for r in rows), case, "a table row is incomplete")

    flags, borderline = expectation["flags"]
    marked_points = {i for i, p in enumerate(points) if "flag" in p.classes()}
    marked_rows = [i for i, r in enumerate(rows) if "flag" in r.classes()]
    wanted = [i for i, f in enumerate(flags) if f]
    undecided = {i for i, b in enumerate(borderline) if b}
    check(set(marked_rows) ^ set(wanted) <= undecided, case,
          "flagged rows %s, the numpy refit flags %s" % (marked_rows, wanted))
    check(len(marked_points) == len(marked_rows), case,
          "%d flagged points, %d flagged rows" % (len(marked_points), len(marked_rows)))
    check(len(leverages.find_all(tag="g", cls="flag")) == len(marked_rows), case,
          "the leverage plot marks another number of reflections")
    check(all(r.find(tag="td", cls="flags").all_text().startswith("▲") for i, r in enumerate(rows)
              if i in marked_rows), case, "a flagged row has no symbol")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--page-writer", required=True)
    ap.add_argument("--latfit", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--doc")
    args = ap.parse_args()

    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    if chromium is None:
        print("chromium is missing (apt-get install chromium)", file=sys.stderr)
        return 77
    work = os.path.abspath(args.work)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    browser = Browser(chromium, work)
    args.latfit, args.page_writer = os.path.abspath(args.latfit), os.path.abspath(args.page_writer)
    if args.doc:
        args.doc = os.path.abspath(args.doc)
    source = os.path.abspath(args.source)

    examples = sorted(f[:-4] for f in os.listdir(os.path.join(source, "examples")) if f.endswith(".KVI"))
    cases = [(name, os.path.join(source, "examples", name + ".KVI")) for name in examples]
    cases.append(("FEW", os.path.join(source, "tests/golden/abort_too_few_reflections/FEW.KVI")))
    cases.append(("TRICLINIC", os.path.join(source, "bench/data/TRICLINIC.KVI")))
    escape = os.path.join(work, "ESCAPE.KVI")
    with open(cases[0][1], "rb") as f:
        lines = f.read().split(b"\r\n")
    with open(escape, "wb") as f:
        f.write(b"\r\n".join([ESCAPED_TITLE.encode()] + lines[1:]))
    cases.append(("ESCAPE", escape))

    def one(case):
        name, kvi = case
        page = os.path.join(work, name + ".html")
        done = subprocess.run([args.page_writer, kvi, page], stderr=subprocess.PIPE, timeout=60)
        if not check(done.returncode == 0, name, "the page writer failed: " + done.stderr.decode()):
            return
        svgs = check_page_file(name, open(page, "rb").read())

        status, full = run_latfit(args.latfit, kvi, name, work)
        title = open(kvi, "rb").read().split(b"\r\n")[0].decode("latin-1").rstrip()
        expectation = {"reflections": reflections_read(full)}
        if status == 0:
            expectation["cell"] = full_report_cell(full)
            expectation["flags"] = reference_flags(source, kvi)
        else:
            check(any("NOT ENOUGH OBSERVATIONS" in line for line in full), name,
                  "the real binary stopped for another reason (status %d)" % status)
            expectation["stop"] = "too few reflections"

        check_dom(name, parse_dom(browser.dump_dom(page)), title, expectation)
        shot = os.path.join(work, name + ".png")
        check_page_screenshot(name, browser.screenshot(page, shot, WINDOW), status == 0)
        if args.doc and name in examples:
            os.makedirs(args.doc, exist_ok=True)
            shutil.copyfile(shot, os.path.join(args.doc, name + ".png"))
        if status == 0:
            check_residual_rendering(name, browser, svgs, work, any(expectation["flags"][0]))
        check_text_boxes(name, browser, svgs, work)
        if name == "TRICLINIC":
            check_print(name, browser, page, work)

    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for future in [pool.submit(one, case) for case in cases]:
            try:
                future.result()
            except Exception as e:  # a tool that failed is a failed check, with its story
                failures.append("%s: %s" % (type(e).__name__, e))

    for f in failures:
        print("FAIL " + f, file=sys.stderr)
    print("%d pages checked, %d failures" % (len(cases), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
