"""latfit.run: a data file's two reports written as `latfit PATH` writes them."""

import shutil

import pytest

import latfit
from conftest import GOLDEN_DIR, SOURCE_DIR

EXAMPLES = sorted((SOURCE_DIR / "examples").glob("*.KVI"))
# The golden runs whose data file is read to its end: their reports are the memory file's.
GOLDEN = [
    kvi for kvi in sorted(GOLDEN_DIR.glob("*/*.KVI"))
    if (kvi.parent / "expected" / (kvi.stem + ".KVO")).exists()
]


def reports(folder, name):
    return [(folder / (name + extension)).read_bytes() for extension in (".KVO", ".KVR")]


@pytest.mark.parametrize("kvi", EXAMPLES, ids=lambda p: p.stem)
def test_the_examples_reports(kvi, tmp_path):
    shutil.copyfile(kvi, tmp_path / kvi.name)
    assert latfit.run(tmp_path / kvi.name) == 0
    assert reports(tmp_path, kvi.stem) == reports(kvi.parent, kvi.stem)
    # NAME without .KVI, the reports into an output folder.
    (tmp_path / "out").mkdir()
    assert latfit.run(str(tmp_path / kvi.stem), output_dir=tmp_path / "out") == 0
    assert reports(tmp_path / "out", kvi.stem) == reports(kvi.parent, kvi.stem)


@pytest.mark.parametrize("kvi", GOLDEN, ids=lambda p: p.parent.name)
def test_the_golden_reports_and_status(kvi, tmp_path):
    shutil.copyfile(kvi, tmp_path / kvi.name)
    expected = kvi.parent / "expected"
    status = int((expected / "status").read_text())
    if status == 255:  # a field that is not a number: reported, and raised here
        with pytest.raises(latfit.DataFileError, match="line"):
            latfit.run(tmp_path / kvi.name)
    else:
        assert latfit.run(tmp_path / kvi.name) == status
    assert reports(tmp_path, kvi.stem) == reports(expected, kvi.stem)


def test_data_warnings_are_python_warnings(tmp_path):
    kvi = next((GOLDEN_DIR / "capacity_250_cards").glob("*.KVI"))
    shutil.copyfile(kvi, tmp_path / kvi.name)
    with pytest.warns(latfit.DataWarning, match=kvi.name):
        latfit.run(tmp_path / kvi.name)


def test_what_the_files_refuse_is_an_oserror(tmp_path):
    with pytest.raises(FileNotFoundError) as missing:
        latfit.run(tmp_path / "NONE.KVI")
    assert missing.value.filename == str(tmp_path / "NONE.KVI")
    with pytest.raises(latfit.ReportError, match="output folder") as no_folder:
        latfit.run(tmp_path / "NONE.KVI", output_dir=tmp_path / "nowhere")
    assert no_folder.value.filename == str(tmp_path / "nowhere")
    # A folder where a report goes: the reports cannot be put in place (status 255).
    shutil.copyfile(EXAMPLES[0], tmp_path / EXAMPLES[0].name)
    (tmp_path / (EXAMPLES[0].stem + ".KVO")).mkdir()
    with pytest.raises(latfit.ReportError) as refused:
        latfit.run(tmp_path / EXAMPLES[0].name)
    assert refused.value.filename == str(tmp_path / EXAMPLES[0].name)
    assert str(tmp_path) in str(refused.value)


@pytest.mark.parametrize("path", ["dir/.KVI", "CUBIC.KVO", "CUBIC.KVR"])
def test_a_path_that_names_no_problem(path):
    with pytest.raises(ValueError):
        latfit.run(path)
