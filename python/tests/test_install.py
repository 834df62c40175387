"""cmake --install: the package lands in the interpreter's site directory for its own prefix
(here under DESTDIR) and in lib/pythonX.Y/site-packages under any other, and imports there."""

import os
import pathlib
import subprocess
import sys
import sysconfig

import pytest

BUILD_DIR = os.environ.get("LATFIT_BUILD_DIR")
pytestmark = pytest.mark.skipif(BUILD_DIR is None, reason="run by ctest, which names the build")


def install(*arguments, env=None):
    subprocess.run([os.environ["LATFIT_CMAKE"], "--install", BUILD_DIR, *arguments], check=True,
                   capture_output=True, env=env)


def imports_from(site_dir):
    script = ("import latfit; p = latfit.Problem([1], [1], [1], [38.1884], system='cubic', "
              "wavelength=1.54056); print(latfit.__file__, latfit.solve(p).status)")
    env = dict(os.environ, PYTHONPATH=str(site_dir), PYTHONNOUSERSITE="1")
    out = subprocess.run([sys.executable, "-c", script], check=True, capture_output=True,
                         text=True, env=env, cwd="/").stdout.split()
    assert pathlib.Path(out[0]).parent == site_dir / "latfit" and out[1] == "0"


def test_a_prefix_of_ones_own(tmp_path):
    install("--prefix", str(tmp_path / "user"))
    site = tmp_path / "user" / sysconfig.get_path(
        "platlib", "posix_prefix", {"platbase": "", "base": ""}).lstrip("/")
    assert {p.suffix for p in (site / "latfit").iterdir()} == {".py", ".so"}
    imports_from(site)


def test_the_interpreters_own_prefix(tmp_path):
    # CMake's default prefix, /usr/local, is the interpreter's; under DESTDIR, so that nothing
    # outside the test is touched.
    assert sysconfig.get_path("data") == "/usr/local"
    install(env=dict(os.environ, DESTDIR=str(tmp_path)))
    site = pathlib.Path(str(tmp_path) + sysconfig.get_path("platlib"))
    imports_from(site)
