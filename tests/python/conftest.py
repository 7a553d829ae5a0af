"""What the tests of the trevik package share: the repository's data sets,
trevik-cli, and copies of data sets to build in."""

import os
import shutil
import subprocess

import pytest

REPOSITORY = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DATASETS = os.path.join(REPOSITORY, "datasets")
CLI = os.environ.get("TREVIK_CLI", os.path.join(REPOSITORY, "build", "src", "trevik-cli"))


def dataset_stem(name):
    """The stem of a repository data set (read only)."""
    return os.path.join(DATASETS, name, name)


@pytest.fixture
def copy_dataset(tmp_path):
    """copy_dataset(name, costs=None) -> the stem of a fresh copy of a data
    set (with STEM.costs when `costs` is given), to build in."""

    def copy(name, costs=None, parts=(".names", ".data", ".test")):
        folder = tmp_path / name
        folder.mkdir()
        for extension in parts:
            shutil.copyfile(dataset_stem(name) + extension, folder / (name + extension))
        if costs is not None:
            (folder / (name + ".costs")).write_text(costs)
        return str(folder / name)

    return copy


def cli(*args, check=True):
    """Runs trevik-cli; its completed process."""
    return subprocess.run([CLI, *args], capture_output=True, text=True, check=check)


def report_body(report):
    """A report without its title line (which holds the date) and its time line."""
    lines = report.splitlines(keepends=True)
    start = next(i for i, line in enumerate(lines) if line.startswith("Trevik [Release")) + 1
    return "".join(line for line in lines[start:] if not line.startswith("Time:"))
