#!/usr/bin/env python3
"""latfit --plot on a synthetic hexagonal series with a stopped, a missing and a non-numeric
row: the SVG and the HTML page parse as XML; the panels are a, b, c and V (no angle is free),
each with a point a row that ended normally, an error bar a point and, with --fit, a curve
on the fitted ones;
the rows left out are listed under the plots.

  check_plot.py LATFIT MAKE_SERIES WORKDIR
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"


def fail(message):
    print("check_plot: " + message)
    sys.exit(1)


def panels(root):
    """{panel id: element} of the nested plots."""
    return {e.get("id"): e for e in root.iter(SVG + "svg") if e.get("class") == "plot"}


def check_panels(found, count, fitted):
    if sorted(found) != ["series-V", "series-a", "series-b", "series-c"]:
        fail("panels %s" % sorted(found))
    for name, plot in found.items():
        points = [g for g in plot.iter(SVG + "g") if g.get("class") == "pt"]
        if len(points) != count:
            fail("%s has %d points, not %d" % (name, len(points), count))
        titles = [g.find(SVG + "title").text for g in points]
        if not all("±" in t for t in titles):
            fail("%s: a point without its s.u.: %s" % (name, titles[:3]))
        curves = [g for g in plot.iter(SVG + "g") if g.get("class") == "curves"]
        # b is tied to a: only the free parameters and V are fitted.
        if bool(curves) != (fitted and name != "series-b"):
            fail("%s: curves %s with fit %s" % (name, len(curves), fitted))
        labels = "".join(plot.itertext())
        if "T" not in labels:
            fail("%s: no axis label T" % name)


def main():
    latfit, make_series, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    os.chdir(work)
    subprocess.run([sys.executable, make_series, "s", "--count", "12"], check=True)
    with open("s/STOP.KVI", "w", newline="") as f:
        f.write("title\r\n    0    9   1.54056\r\n    1       1   0   0   10.0000\r\n")
    with open("s/series.csv", "a", newline="") as f:
        f.write("STOP.KVI,1000\r\nNONE.KVI,1010\r\nP001.KVI,RT\r\n")

    for target, fit in (("p.svg", []), ("f.svg", ["--fit", "linear"]), ("p.html", [])):
        run = subprocess.run([latfit, "--manifest", "s/series.csv", "--table", "t.csv", "--x",
                              "T", "--plot", target, "-q"] + fit, capture_output=True, text=True)
        if run.returncode != 1:
            fail("status %d: %s" % (run.returncode, run.stderr))
        if "line 16: x 'RT' is not a number: the row is left out of the " not in run.stderr:
            fail("no message for RT: " + run.stderr)
        root = ET.parse(target).getroot()
        if target.endswith(".svg"):
            check_panels(panels(root), 12, bool(fit))
            listed = [t.text for g in root.iter(SVG + "g") if g.get("class") == "gaps"
                      for t in g.iter(SVG + "text")]
        else:
            check_panels(panels(root), 12, False)
            listed = ["".join(li.itertext()) for li in root.iter("li")]
            listed.insert(0, "heading")
        rows = [line.split(":")[0] for line in listed[1:]]
        if rows != ["row 13 (T 1000)", "row 14 (T 1010)", "row 15"]:
            fail("%s lists %s" % (target, listed))
    print("plots checked")


main()
