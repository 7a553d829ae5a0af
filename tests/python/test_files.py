"""Classifiers and data sets in files: load, read_dataset and save, with the
engine's messages as the command line gives them."""

import os
import re
import warnings

import numpy as np
import pandas as pd
import pytest

import trevik
from conftest import cli


def cli_messages(result):
    """trevik-cli's messages on stderr, without its name."""
    return [line[len("trevik-cli: "):] if line.startswith("trevik-cli: ") else line
            for line in result.stderr.splitlines()]


def classified(stem, cases):
    """trevik-cli classify's predicted classes for a case file."""
    lines = cli("classify", stem, cases).stdout.splitlines()[1:]
    return [line.split("\t")[2] for line in lines]


@pytest.mark.parametrize("flags", [[], ["--rules"], ["--boost", "10"], ["--boost", "10", "--rules"]])
def test_a_loaded_classifier_predicts_as_trevik_cli_classify(copy_dataset, flags):
    stem = copy_dataset("breastcancer", costs="benign, malignant: 4\n")
    cli("build", stem, "--quiet", *flags)
    model = trevik.load(stem)
    X_test, y_test = trevik.read_dataset(stem, "test")
    assert list(model.predict(X_test)) == classified(stem, stem + ".test")
    assert list(model.classes_) == ["benign", "malignant"]
    assert model.rules == ("--rules" in flags)
    assert model.report_.startswith("\nTrevik [Release")


def test_fitted_and_loaded_classifiers_agree(copy_dataset, tmp_path):
    stem = copy_dataset("soybean")
    X, y = trevik.read_dataset(stem)
    X_test, _ = trevik.read_dataset(stem, "test")
    fitted = trevik.TrevikClassifier(boost=5).fit(X, y, stem="soybean")
    saved = str(tmp_path / "soy")
    fitted.save(saved)
    loaded = trevik.load(saved)
    np.testing.assert_array_equal(loaded.predict_proba(X_test), fitted.predict_proba(X_test))
    assert list(loaded.feature_names_in_) == list(X.columns)
    # What the desktop program and trevik-cli read: the same classes.
    assert list(loaded.predict(X_test)) == classified(saved, stem + ".test")
    # A loaded classifier saves its own files again.
    loaded.save(str(tmp_path / "again"))
    assert (tmp_path / "again.tree").read_bytes() == (tmp_path / "soy.tree").read_bytes()
    assert not (tmp_path / "again.data").exists()


def test_a_names_file_newer_than_the_classifier_warns_as_classify_does(copy_dataset):
    stem = copy_dataset("iris")
    cli("build", stem, "--quiet")
    stamp = os.stat(stem + ".tree").st_mtime
    os.utime(stem + ".names", (stamp + 10, stamp + 10))
    with pytest.warns(trevik.TrevikWarning) as caught:
        trevik.load(stem)
    expected = [line for line in cli_messages(cli("classify", stem, stem + ".test")) if line.startswith("warning: ")]
    assert ["warning: " + str(w.message) for w in caught] == expected


def test_missing_files_say_which(copy_dataset, tmp_path):
    with pytest.raises(FileNotFoundError) as error:
        trevik.load(tmp_path / "nothing")
    assert [str(error.value)] == cli_messages(cli("classify", str(tmp_path / "nothing"), check=False))
    stem = copy_dataset("iris")
    with pytest.raises(FileNotFoundError, match="Cannot find classifier for iris"):
        trevik.load(stem)
    with pytest.raises(FileNotFoundError, match=r"cannot open file iris\.cases"):
        trevik.read_dataset(stem, "cases")


def test_an_incompatible_classifier_gives_the_loaders_message(copy_dataset):
    stem = copy_dataset("iris")
    cli("build", stem, "--quiet")
    names = open(stem + ".names").read().replace("Petal.Length:", "Petal.Size:")
    with open(stem + ".names", "w") as out:
        out.write(names)
    with pytest.raises(trevik.TrevikError) as error:
        trevik.load(stem)
    assert "iris.tree is incompatible" in str(error.value)
    assert str(error.value).splitlines() == cli_messages(cli("classify", stem, stem + ".test", check=False))


def test_bad_values_warn_with_the_readers_messages(copy_dataset):
    stem = copy_dataset("iris")
    lines = open(stem + ".data").read().splitlines(keepends=True)
    lines[2] = "5.1, x, 1.4, 0.2, setosa\n"
    lines[4] = "5.1, 3.5, 1.4, 0.2, rose\n"
    with open(stem + ".data", "w") as out:
        out.writelines(lines)
    with pytest.warns(trevik.TrevikWarning) as caught:
        X, y = trevik.read_dataset(stem)
    report = cli("build", stem, check=False).stdout
    expected = [line[len("*** "):] for line in report.splitlines() if line.startswith("*** line")]
    assert [str(w.message) for w in caught] == expected
    assert np.isnan(X.iloc[2, 1]) and pd.isna(y.iloc[4])
    assert len(X) == 100  # the case of an unknown class is kept, as NaN


def test_an_error_that_ends_reading_raises_with_every_message(copy_dataset):
    stem = copy_dataset("iris")
    names = re.sub(r"Sepal\.Width:\s+continuous\.", "Sepal.Width: red.", open(stem + ".names").read())
    names = re.sub(r"Petal\.Width:\s+continuous\.", "Petal.Width continuous.", names)
    with open(stem + ".names", "w") as out:
        out.write(names)
    with pytest.raises(trevik.TrevikError) as error:
        trevik.read_dataset(stem)
    failed = cli("build", stem, "--quiet", check=False)
    assert failed.returncode == 1
    assert str(error.value).splitlines() == [line[len("*** "):] for line in cli_messages(failed)]
    assert len(str(error.value).splitlines()) >= 2


def test_a_case_file_of_the_cli_is_classified_after_a_fit(copy_dataset, tmp_path):
    # A model moves to the command line: fitted here, saved, classified there.
    stem = copy_dataset("glass")
    X, y = trevik.read_dataset(stem)
    fitted = trevik.TrevikClassifier(rules=True).fit(X, y, stem="glass")
    fitted.save(tmp_path / "glass")
    X_test, _ = trevik.read_dataset(stem, "test")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        predicted = list(fitted.predict(X_test))
    assert predicted == classified(str(tmp_path / "glass"), stem + ".test")
