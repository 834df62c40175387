"""The sample runs of tests/export/export_samples.cpp, written into a temporary folder.

Shared by check_cif.py and check_json.py: run_samples() runs the writer and returns the
folder and the list of cases (cases.json) it wrote.
"""
import json
import os
import subprocess
import tempfile


def run_samples(writer, golden_dir, examples_dir):
    folder = tempfile.mkdtemp(prefix="latfit-export-")
    subprocess.run([writer, golden_dir, examples_dir, folder], check=True)
    with open(os.path.join(folder, "cases.json"), encoding="utf-8") as f:
        return folder, json.load(f)


def golden_statuses(golden_dir):
    """The expected exit status of each golden data file, by its stem."""
    statuses = {}
    for case in os.listdir(golden_dir):
        folder = os.path.join(golden_dir, case)
        status_file = os.path.join(folder, "expected", "status")
        if not os.path.isfile(status_file):
            continue
        for name in os.listdir(folder):
            if name.endswith(".KVI"):
                with open(status_file) as f:
                    statuses[name[:-4]] = int(f.read().strip())
    return statuses


class Failures:
    """Collects what is wrong, so that one run shows every fault."""

    def __init__(self):
        self.items = []

    def check(self, condition, where, what):
        if not condition:
            self.items.append(f"{where}: {what}")
        return condition

    def report(self, checked):
        for item in self.items:
            print("FAIL", item)
        print(f"{checked} files checked, {len(self.items)} failures")
        return 1 if self.items else 0
