"""Data sets and classifiers in files: read_dataset and load."""

import os
import warnings

import numpy as np
import pandas as pd

from . import _engine, _frames
from ._estimator import TrevikClassifier, _split_stem, _without_time_line


class TrevikWarning(UserWarning):
    """A warning of the engine, with its text: a value of a data-set file
    that the reader replaced by "?", or a names file newer than the
    classifier loaded."""


def _continuous(slots):
    values = slots.view(np.float32).astype(np.float64)
    values[(slots == _frames.UNKNOWN) | (slots == _frames.NOT_APPLICABLE)] = np.nan
    return values


def _categorical(slots, attribute):
    """A discrete attribute's value numbers as a categorical: the values in
    the names file's order, "N/A" first when some case has it."""
    names = attribute["values"]
    first = 1 if attribute["target"] else 2
    numbers_ = (slots & 0xFFFFFF).astype(np.int64)
    missing = slots == _frames.UNKNOWN
    categories = []
    code_of = {}
    codes_by_number = np.full(len(names) + 2, -1, dtype=np.int64)
    not_applicable = not attribute["target"] and bool(np.any((slots == _frames.NOT_APPLICABLE)))
    if not_applicable:
        categories.append("N/A")
        codes_by_number[1] = 0
    for v in range(first, len(names) + 1):
        name = names[v - 1]
        if name not in code_of:  # a repeated name is never read: the first one is found
            code_of[name] = len(categories)
            categories.append(name)
        codes_by_number[v] = code_of[name]
    numbers_ = np.clip(numbers_, 0, len(names) + 1)
    codes = codes_by_number[numbers_]
    codes[missing] = -1
    return pd.Categorical.from_codes(codes, categories=categories, ordered=bool(attribute["ordered"]))


def _dates(values):
    days = np.where(np.isnan(values), 0, values).astype(np.int64) - _frames.EPOCH_DAY
    dates = days.astype("datetime64[D]").astype("datetime64[ns]")
    dates[np.isnan(values)] = np.datetime64("NaT")
    return dates


def read_dataset(stem, part="data"):
    """The cases of STEM.data (or STEM.test or STEM.cases with part "test"
    or "cases") as a data frame X and the class as a Series y, for fit and
    predict. Attributes defined by a formula or ignored are left out; a
    label names the rows (the index); a target attribute names y. Values the
    reader replaces by "?" give a TrevikWarning each, with the reader's
    message; an error that ends the reading raises TrevikError with all of
    them."""
    if part not in ("data", "test", "cases"):
        raise ValueError(f'part should be "data", "test" or "cases", not {part!r}')
    folder, name = _split_stem(stem)
    read = _engine.read_cases(folder, name, "." + part)
    for message in read["messages"]:
        warnings.warn(message, TrevikWarning, stacklevel=2)
    slots = read["slots"]
    attributes = read["attributes"]
    base = read["timestamp_base"]
    columns = {}
    not_applicable = []
    for a, attribute in enumerate(attributes, start=1):
        kind = attribute["kind"]
        if attribute["implicit"] or attribute["target"] or kind in ("ignore", "label"):
            continue
        column = slots[:, a]
        if kind == "discrete":
            columns[attribute["name"]] = _categorical(column, attribute)
            continue
        if np.any(column == _frames.NOT_APPLICABLE):
            not_applicable.append(attribute["name"])
        values = _continuous(column)
        if kind == "continuous":
            columns[attribute["name"]] = values
        elif kind == "date":
            columns[attribute["name"]] = _dates(values)
        elif kind == "time":
            deltas = (np.where(np.isnan(values), 0, values).astype(np.int64) * 10**9).astype("timedelta64[ns]")
            deltas[np.isnan(values)] = np.timedelta64("NaT")
            columns[attribute["name"]] = deltas
        else:
            minutes = np.where(np.isnan(values), 0, np.round(values)).astype(np.int64) + base * 1440
            minutes -= _frames.EPOCH_DAY * 1440
            stamps = minutes.astype("datetime64[m]").astype("datetime64[ns]")
            stamps[np.isnan(values)] = np.datetime64("NaT")
            columns[attribute["name"]] = stamps
    if not_applicable:
        warnings.warn(
            "N/A values of " + ", ".join(repr(n) for n in not_applicable) + " are NaN, as unknown values are",
            TrevikWarning,
            stacklevel=2,
        )
    index = None
    if read["label_attribute"]:
        index = pd.Index(read["labels"], name=attributes[read["label_attribute"] - 1]["name"], dtype=object)
    X = pd.DataFrame(columns, index=index)
    codes = slots[:, 0].astype(np.int64) - 1
    y = pd.Series(
        pd.Categorical.from_codes(codes, categories=read["classes"]),
        index=X.index,
        name=attributes[read["class_attribute"] - 1]["name"] if read["class_attribute"] else None,
    )
    return X, y


def load(stem):
    """The classifier saved as STEM.tree or STEM.rules (the one written last,
    as trevik-cli classify chooses) with STEM.names and, when it was built
    with costs, STEM.costs: a fitted TrevikClassifier whose classes_ are the
    class names. Its report_ is STEM.out's when there is one."""
    folder, name = _split_stem(stem)
    files, warning = _engine.classifier_files(folder, name)
    if warning:
        warnings.warn(warning, TrevikWarning, stacklevel=2)
    model = _engine.Model(files, name)
    estimator = TrevikClassifier(rules=model.rulesets, boost=model.trials)
    estimator.classes_ = np.array(model.classes, dtype=object)
    attributes = model.attributes
    estimator.feature_names_in_ = np.array([attributes[a - 1]["name"] for a in model.inputs], dtype=object)
    estimator.n_features_in_ = len(model.inputs)
    report = os.path.join(folder, name + ".out")
    estimator.report_ = None
    if os.path.exists(report):
        with open(report, encoding="utf-8", errors="replace") as text:
            estimator.report_ = _without_time_line(text.read())
    estimator._model = model
    estimator._files = files
    estimator._stem = name
    estimator._data = None
    estimator._texts = None
    return estimator
