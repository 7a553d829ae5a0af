"""The estimator against trevik-cli on the same data: the report, the
classifier file and the files save() writes are the command line's."""

import os

import numpy as np
import pandas as pd
import pytest

import trevik
from conftest import REPOSITORY, cli, dataset_stem, report_body

GOLDEN = os.path.join(REPOSITORY, "tests", "data", "golden")

# The option sets of the golden runs (tests/data/golden/STEM.TAG.out), as
# trevik-cli build's flags and as the estimator's parameters; "xval10" is
# cross_validation_report with 10 folds (and the options after it).
OPTION_SETS = {
    "default": ([], {}),
    "fuzzy": (["--fuzzy"], {"fuzzy": True}),
    "subsets": (["--subsets"], {"subsets": True}),
    "rules": (["--rules"], {"rules": True}),
    "bands5": (["--bands", "5"], {"bands": 5}),
    "boost10": (["--boost", "10"], {"boost": 10}),
    "boost10-rules": (["--boost", "10", "--rules"], {"boost": 10, "rules": True}),
    "winnow": (["--winnow"], {"winnow": True}),
    "xval10": (["--xval", "10", "--seed", "1"], {"seed": 1}),
    "xval10-boost10": (["--xval", "10", "--seed", "1", "--boost", "10"], {"seed": 1, "boost": 10}),
    "xval10-rules": (["--xval", "10", "--seed", "1", "--rules"], {"seed": 1, "rules": True}),
    "xval10-boost10-rules": (
        ["--xval", "10", "--seed", "1", "--boost", "10", "--rules"],
        {"seed": 1, "boost": 10, "rules": True},
    ),
    "xval10-boost4-rules": (
        ["--xval", "10", "--seed", "1", "--boost", "4", "--rules"],
        {"seed": 1, "boost": 4, "rules": True},
    ),
    "sample50": (["--sample", "50", "--seed", "7"], {"sample": 0.5, "seed": 7}),
    "subsets-fuzzy-cf10-min5": (
        ["--subsets", "--fuzzy", "--cf", "10", "--min", "5"],
        {"subsets": True, "fuzzy": True, "cf": 0.1, "min_cases": 5},
    ),
}
# The costs of the golden runs tagged "costs...", as a file and as a dict.
COSTS = {
    "pima": ("pos, neg: 3\nneg, pos: 0.5\n", {("pos", "neg"): 3, ("neg", "pos"): 0.5}),
    "breastcancer": ("benign, malignant: 4\n", {("benign", "malignant"): 4}),
}


def golden_runs():
    runs = set()
    for name in os.listdir(GOLDEN):
        if name.endswith(".out"):
            stem, tag = name[: -len(".out")].split(".", 1)
            runs.add((stem, tag))
    return sorted(runs)


def run_options(stem, tag):
    """trevik-cli's flags, the estimator's parameters and the costs file of
    golden run STEM.TAG."""
    costs_text = None
    params = {}
    if tag.startswith("costs"):
        costs_text, params["costs"] = COSTS[stem]
        tag = "default" if tag == "costs" else tag[len("costs-"):]
    flags, options = OPTION_SETS[tag]
    return tag, flags, {**options, **params}, costs_text


def fit_like_the_cli(stem_path, name, tag, params):
    """The estimator's report for the data set at stem_path, fitted as the
    command line builds it."""
    X, y = trevik.read_dataset(stem_path)
    estimator = trevik.TrevikClassifier(**params)
    if tag.startswith("xval10"):
        return estimator, estimator.cross_validation_report(X, y, 10, stem=name)
    eval_set = None if "sample" in params else trevik.read_dataset(stem_path, "test")
    estimator.fit(X, y, stem=name, eval_set=eval_set)
    return estimator, estimator.report_


def without_id_line(text):
    return "".join(line for line in text.splitlines(keepends=True) if not line.startswith("id="))


def classified_with_probabilities(stem, cases):
    """trevik-cli classify --probs: the classes of its columns, and each
    case's predicted class and probabilities (as the floats printed)."""
    lines = cli("classify", "--probs", stem, cases).stdout.splitlines()
    classes = lines[0].split("\t")[4:]
    rows = [line.split("\t") for line in lines[1:]]
    probabilities = np.array([[np.float32(p) for p in row[4:]] for row in rows], dtype=np.float32)
    return classes, [row[2] for row in rows], probabilities


@pytest.mark.parametrize("stem,tag", golden_runs())
def test_report_classifier_and_predictions_are_the_command_lines(stem, tag, copy_dataset, tmp_path):
    tag, flags, params, costs_text = run_options(stem, tag)
    path = copy_dataset(stem, costs_text)
    cli("build", path, "--quiet", *flags)
    estimator, report = fit_like_the_cli(path, stem, tag, params)
    with open(path + ".out") as out:
        assert report_body(report) == report_body(out.read())
    if tag.startswith("xval10"):
        return
    # Each trial's classifier prints as the report printed it.
    for trial in range(estimator._model.trials):
        text = estimator.rules_text(trial) if estimator.rules or estimator.bands else estimator.tree_text(trial)
        assert text in estimator.report_
    classes, predicted, probabilities = classified_with_probabilities(path, path + ".test")
    X_test, _ = trevik.read_dataset(path, "test")
    assert [str(c) for c in estimator.classes_] == classes
    assert [str(c) for c in estimator.predict(X_test)] == predicted
    np.testing.assert_array_equal(estimator.predict_proba(X_test).astype(np.float32), probabilities)
    saved = str(tmp_path / "saved")
    estimator.save(saved)
    extension = ".rules" if params.get("rules") or params.get("bands") else ".tree"
    with open(path + extension) as built, open(saved + extension) as written:
        assert without_id_line(written.read()) == without_id_line(built.read())


@pytest.mark.parametrize("name", ["iris", "housevotes", "zoo"])
def test_other_data_sets_report_as_the_command_line(name, copy_dataset):
    path = copy_dataset(name)
    for flags, params in (([], {}), (["--rules", "--boost", "5"], {"rules": True, "boost": 5})):
        cli("build", path, "--quiet", *flags)
        _, report = fit_like_the_cli(path, name, "", params)
        with open(path + ".out") as out:
            assert report_body(report) == report_body(out.read()), flags


@pytest.mark.parametrize("threads", [1, 3, None])
def test_the_number_of_threads_changes_nothing(threads, copy_dataset):
    # None is the command line's default, a thread for each core.
    path = copy_dataset("letter", parts=(".names", ".data"))
    cli("build", path, "--quiet", "--threads", "1", "--boost", "3", "--subsets")
    X, y = trevik.read_dataset(path)
    estimator = trevik.TrevikClassifier(boost=3, subsets=True, threads=threads).fit(X, y, stem="letter")
    with open(path + ".out") as out:
        assert report_body(estimator.report_) == report_body(out.read())


def mixed_frame(rows=400, seed=3):
    """A data frame with a column of every kind, unknown and N/A values, a
    named index (the case labels) and a named class (a target attribute)."""
    rng = np.random.default_rng(seed)
    x = rng.normal(size=rows)
    colour = rng.choice(["red", "green", "blue", "N/A"], size=rows).astype(object)
    colour[rng.random(rows) < 0.1] = None
    size = pd.Categorical(rng.choice(["small", "medium", "large", "huge"], size=rows),
                          categories=["small", "medium", "large", "huge"], ordered=True)
    day = pd.Timestamp("2001-03-01") + pd.to_timedelta(rng.integers(0, 3000, size=rows), unit="D")
    stamp = pd.Timestamp("2010-01-01 06:00") + pd.to_timedelta(rng.integers(0, 10**6, size=rows), unit="min")
    when = pd.to_timedelta(rng.integers(0, 86400, size=rows), unit="s")
    frame = pd.DataFrame(
        {
            "x, the first": np.where(rng.random(rows) < 0.05, np.nan, x),
            "colour": colour,
            "size": size,
            "flag": rng.random(rows) < 0.3,
            "day": day,
            "stamp": stamp,
            "when": when,
            "count": rng.integers(0, 5, size=rows),
        },
        index=pd.Index([f"case {i}." for i in range(rows)], name="case id"),
    )
    frame.loc[frame.index[::17], "day"] = pd.NaT
    score = x + (frame["size"].cat.codes > 1) + (frame["day"].dt.year > 2005) + (frame["when"].dt.seconds > 40000)
    label = pd.Series(np.where(score > 1.2, "high", np.where(score > 0, "mid", "low")), index=frame.index,
                      name="grade")
    return frame, label


@pytest.mark.parametrize(
    "params,flags",
    [({}, []), ({"subsets": True, "fuzzy": True}, ["--subsets", "--fuzzy"]), ({"boost": 5}, ["--boost", "5"])],
)
def test_saved_data_set_builds_as_it_was_fitted(params, flags, tmp_path):
    X, y = mixed_frame()
    X_test, y_test = mixed_frame(150, seed=4)
    estimator = trevik.TrevikClassifier(**params).fit(X, y, stem="mixed", eval_set=(X_test, y_test))
    stem = str(tmp_path / "mixed")
    estimator.save(stem)
    with open(stem + ".tree") as tree:
        saved_tree = tree.read()
    cli("build", stem, "--quiet", *flags)
    with open(stem + ".out") as out:
        assert report_body(estimator.report_) == report_body(out.read())
    with open(stem + ".tree") as tree:
        assert without_id_line(tree.read()) == without_id_line(saved_tree)
    # The files hold the frame: read back, it is the frame again.
    X_back, y_back = trevik.read_dataset(stem)
    pd.testing.assert_frame_equal(X_back.drop(columns=["count", "flag"]), X.drop(columns=["count", "flag"]),
                                  check_dtype=False, check_categorical=False)
    assert list(X_back["flag"].astype(str)) == list(X["flag"].astype(str))
    assert (X_back["count"].to_numpy() == X["count"].to_numpy()).all()
    assert list(y_back.astype(str)) == list(y)
    assert y_back.name == "grade" and X_back.index.name == "case id"


def test_report_of_a_data_set_read_from_a_csv_file(tmp_path):
    # Continuous values that pandas reads as doubles: the engine reads each
    # as the float nearest to it, as it reads the text of a case file.
    path = dataset_stem("pima")
    X, y = trevik.read_dataset(path)
    csv = tmp_path / "pima.csv"
    X.assign(diabetes=y).to_csv(csv, index=False, float_format="%.7g")
    frame = pd.read_csv(csv)
    estimator = trevik.TrevikClassifier().fit(frame.drop(columns="diabetes"), frame["diabetes"].to_numpy(),
                                              stem="pima")
    stem = str(tmp_path / "pima")
    estimator.save(stem)
    cli("build", stem, "--quiet")
    with open(stem + ".out") as out:
        assert report_body(estimator.report_) == report_body(out.read())


@pytest.mark.parametrize(
    "name,flags,params",
    [
        ("soybean", [], {}),
        ("pima", ["--boost", "5"], {"boost": 5}),
        ("breastcancer", ["--rules", "--boost", "3"], {"rules": True, "boost": 3}),
    ],
)
def test_exports_are_the_command_lines(name, flags, params, copy_dataset):
    path = copy_dataset(name)
    cli("build", path, "--quiet", *flags)
    estimator = trevik.TrevikClassifier(**params).fit(*trevik.read_dataset(path), stem=name)
    assert estimator.to_json() == cli("export", path, "--format", "json").stdout
    last = str(estimator.boost - 1)
    assert estimator.to_json(int(last)) == cli("export", path, "--format", "json", "--trial", last).stdout
    if params.get("rules"):
        with pytest.raises(trevik.TrevikError, match="is a ruleset, which has no tree to draw"):
            estimator.to_dot()
        return
    assert estimator.to_dot() == cli("export", path, "--format", "dot").stdout
    assert estimator.to_dot("all") == cli("export", path, "--format", "dot", "--trial", "all").stdout
