"""TrevikClassifier: the engine's trees and rulesets as a scikit-learn
classifier."""

import os
import warnings

import numpy as np
import pandas as pd
from sklearn.base import BaseEstimator, ClassifierMixin
from sklearn.utils.multiclass import type_of_target
from sklearn.utils.validation import _get_feature_names, check_consistent_length, check_is_fitted, column_or_1d

from . import _engine, _frames

_FLAGS = ("rules", "winnow", "subsets", "fuzzy", "ignore_costs")


def _split_stem(stem):
    stem = os.fspath(stem)
    folder, name = os.path.split(stem)
    if name == "":
        raise ValueError(f"the file stem {stem!r} names no data set")
    return folder, name


def _without_time_line(report):
    return "".join(line for line in report.splitlines(keepends=True) if not line.startswith("Time:"))


def _range_text(name, scale=1):
    """The name and range of an option as the flags take it; `scale` turns
    a percentage into a fraction."""
    r = _engine.option_range(name)
    if scale == 1:
        return r["name"], r["low"], r["high"]
    return r["name"], r["low"] / scale, r["high"] / scale


class TrevikClassifier(ClassifierMixin, BaseEstimator):
    """A decision tree or ruleset, optionally boosted, built by the engine
    that trevik-cli and the desktop program run.

    The parameters are the construction options, with the meanings and
    ranges of trevik-cli build's flags: rules (--rules), bands (--bands:
    0, or 2 .. 10000 utility bands, which implies rules), boost (--boost:
    trials, 1 .. 1000; 1 is no boosting), winnow, subsets, fuzzy, cf (the
    pruning confidence level as a fraction, 0 .. 1; --cf takes percent),
    min_cases (--min: 1 .. 1000000), sample (the fraction of the data to
    train on, 0 for all or 0.01 .. 0.99; --sample takes percent; the rest
    is the test set of the report), seed (--seed: 0 .. 1000000; None draws
    it from the clock), ignore_costs, costs (a dict {(predicted, real):
    cost} of misclassification costs, as a costs file gives them) and
    threads (--threads: 1 .. 256; None, as trevik-cli does, one for each
    core; results are the same for every number).

    fit(X, y) takes a data frame or a 2-D array. Numeric columns are
    continuous attributes; categorical, object and bool columns discrete
    (values in the order of the categories, or of first appearance; "?" is
    unknown and "N/A" not applicable); datetime64 columns dates when every
    time is midnight, otherwise timestamps; timedelta64 columns times of
    day. NaN, None and NaT are unknown values. A named index names the
    cases (a label attribute); a y that is a Series with a name is the
    target attribute of that name, otherwise the classes are listed.
    """

    def __init__(
        self,
        rules=False,
        bands=0,
        boost=1,
        winnow=False,
        subsets=False,
        fuzzy=False,
        cf=0.25,
        min_cases=2,
        sample=0.0,
        seed=None,
        ignore_costs=False,
        costs=None,
        threads=None,
    ):
        self.rules = rules
        self.bands = bands
        self.boost = boost
        self.winnow = winnow
        self.subsets = subsets
        self.fuzzy = fuzzy
        self.cf = cf
        self.min_cases = min_cases
        self.sample = sample
        self.seed = seed
        self.ignore_costs = ignore_costs
        self.costs = costs
        self.threads = threads

    # ------------------------------------------------------------ options

    def _checked(self, name, value, low, high, what, whole=True, also=None):
        """`value` when it is a number in low .. high (a whole one for
        `whole`) or `also`; otherwise a ValueError naming the parameter, what
        it is and its range."""
        number = isinstance(value, (int, float, np.integer, np.floating)) and not isinstance(value, (bool, np.bool_))
        if whole and number and isinstance(value, (float, np.floating)) and float(value).is_integer():
            value = int(value)
        ok = number and (not whole or isinstance(value, (int, np.integer)))
        if ok and (low <= value <= high or (also is not None and value == also)):
            return int(value) if whole else float(value)
        alternative = f"{also} or " if also is not None else ""
        if whole:
            raise ValueError(f"{name} ({what}) should be {alternative}a whole number in {low} .. {high}, not {value!r}")
        raise ValueError(f"{name} ({what}) should be {alternative}in {low:g} .. {high:g}, not {value!r}")

    def _options(self, folds=0):
        """The options as the engine takes them; ValueError naming the
        parameter and its range for a bad one."""
        options = {}
        for name in _FLAGS:
            value = getattr(self, name)
            if not isinstance(value, (bool, np.bool_)):
                raise ValueError(f"{name} should be True or False, not {value!r}")
            options[name] = bool(value)
        what, low, high = _range_text("bands")
        options["bands"] = self._checked("bands", self.bands, low, high, what, also=0)
        what, _, high = _range_text("boost")
        options["boost"] = self._checked("boost", self.boost, 1, high, what)
        what, low, high = _range_text("cf", 100)
        options["cf"] = self._checked("cf", self.cf, low, high, what + " as a fraction", whole=False)
        what, low, high = _range_text("min_cases")
        options["min_cases"] = self._checked("min_cases", self.min_cases, low, high, what)
        what, low, high = _range_text("sample", 100)
        options["sample"] = self._checked(
            "sample", self.sample, low, high, "the fraction of the data to train on", whole=False, also=0
        )
        options["seed"] = None if self.seed is None else self._checked("seed", self.seed, 0, 1000000, "the seed")
        options["threads"] = None if self.threads is None else self._checked(
            "threads", self.threads, 1, 256, "the number of threads"
        )
        options["folds"] = folds
        return options

    def _costs_text(self, classes, names):
        """The costs as a costs file's text, or None."""
        if self.costs is None:
            return None
        if not isinstance(self.costs, dict):
            raise ValueError(f"costs should be a dict {{(predicted, real): cost}}, not {self.costs!r}")
        name_of = {}
        for label, name in zip(classes, names):
            name_of[_frames.item_text(label)] = name
        entries = []
        for key, cost in self.costs.items():
            if not (isinstance(key, tuple) and len(key) == 2):
                raise ValueError(f"costs: the key {key!r} is not a pair (predicted, real)")
            pair = []
            for label in key:
                name = name_of.get(_frames.item_text(label))
                if name is None:
                    raise ValueError(f"costs: {label!r} is not one of the classes")
                pair.append(name)
            ok = isinstance(cost, (int, float, np.integer, np.floating)) and not isinstance(cost, (bool, np.bool_))
            if not ok or not np.isfinite(cost) or cost < 0 or cost > np.finfo(np.float32).max:
                raise ValueError(f"costs: the cost {cost!r} of {key!r} should be a number of at least 0")
            entries.append((pair[0], pair[1], float(cost)))
        return _engine.costs_text(entries)

    # ------------------------------------------------------------ the data

    def _classes_of(self, y):
        """classes_, the engine's class names, and each row's class number."""
        if y is None:
            raise ValueError(f"{type(self).__name__} requires y to be passed, but the target y is None.")
        if isinstance(y, (pd.Series, pd.Categorical)) and isinstance(y.dtype, pd.CategoricalDtype):
            categories = y.cat.categories if isinstance(y, pd.Series) else y.categories
            classes = np.asarray(categories)
            labels = np.asarray(y, dtype=object)
        else:
            labels = np.asarray(y)
            if labels.ndim == 2:
                labels = column_or_1d(labels, warn=True)
            if labels.ndim != 1:
                raise ValueError(f"y should be a 1d array, got an array of shape {labels.shape} instead.")
            known = labels[~pd.isna(labels)] if labels.dtype.kind in "fOU" else labels
            if len(known) == 0:
                raise ValueError("y holds no known class")
            target = type_of_target(known, input_name="y")
            if target not in ("binary", "multiclass"):
                raise ValueError(f"Unknown label type: {target!r}")
            try:
                classes = np.unique(known)
            except TypeError:
                raise ValueError("y mixes labels that cannot be ordered (such as numbers and texts)") from None
        names = [_frames.item_text(c) for c in classes]
        for label, name in zip(classes, names):
            _frames.check_item(name, f"the class {label!r}")
            if name == "?":
                raise ValueError(f"the class {label!r} reads as an unknown class in a case file")
        if len(set(names)) < len(names):
            raise ValueError("two classes of y have the same name in a data-set file")
        if len(classes) < 2:
            raise ValueError(f"y holds one class only ({classes[0]!r}); at least two classes are needed")
        numbers_, _ = _frames.class_numbers(labels, names)
        return classes, names, numbers_

    def _target_name(self, y):
        name = getattr(y, "name", None) if isinstance(y, pd.Series) else None
        if not isinstance(name, str):
            return None
        name = _frames.item_text(name)
        return name if name != "" else None

    def _training(self, X, y, eval_set):
        names, columns, index = _frames.columns_of(X)
        classes, class_names, numbers_ = self._classes_of(y)
        check_consistent_length(columns[0], numbers_)
        target = self._target_name(y)
        attribute_names = [_frames.item_text(n) for n in names]
        if target is not None and target in attribute_names:
            raise ValueError(f"y is named {target!r}, as a column of X is: they would be two attributes of one name")
        description, table = _frames.describe_training(columns, attribute_names, index, numbers_, target, class_names)
        problem = _engine.check_names(description)
        if problem:
            raise ValueError(f"the data cannot be held in a names file: {problem}")
        test = None
        if eval_set is not None:
            if not (isinstance(eval_set, (tuple, list)) and len(eval_set) == 2):
                raise ValueError("eval_set should be a pair (X_test, y_test)")
            X_test, y_test = eval_set
            test_names, test_columns, test_index = _frames.columns_of(X_test)
            if len(test_columns) != len(columns) or (
                isinstance(X, pd.DataFrame) and isinstance(X_test, pd.DataFrame) and test_names != names
            ):
                raise ValueError("eval_set: X_test should have the columns of X")
            y_test = np.asarray(y_test, dtype=object)
            check_consistent_length(test_columns[0], y_test)
            test_numbers, unknown = _frames.class_numbers(y_test, class_names)
            if unknown:
                raise ValueError(f"eval_set: y_test holds labels that are not classes of y, such as {unknown[0]!r}")
            test = _frames.describe_test(description, test_columns, test_names, test_index, test_numbers)
        return classes, class_names, description, table, test

    def _run(self, X, y, stem, eval_set, folds):
        options = self._options(folds)
        classes, class_names, description, table, test = self._training(X, y, eval_set)
        if test is not None and options["sample"] != 0:
            warnings.warn("eval_set is not used with a sample: the rest of the training data is the test set")
        costs = self._costs_text(classes, class_names)
        stem = "data" if stem is None else _split_stem(stem)[1]
        result = _engine.fit(description, table, test, costs, options, stem)
        return result, classes, description, table, test, stem

    # --------------------------------------------------------- estimator

    def fit(self, X, y, *, stem=None, eval_set=None):
        """Builds the classifier on X and y as trevik-cli build would on the
        same data. `stem` names the data set in the report (default "data");
        eval_set = (X_test, y_test) are the test cases of the report."""
        feature_names = _get_feature_names(X)
        result, classes, description, table, test, stem = self._run(X, y, stem, eval_set, 0)
        files = result["files"]
        model = _engine.Model(files, stem)
        # Only a whole classifier is kept: nothing of this fit before here.
        if feature_names is not None:
            self.feature_names_in_ = feature_names
        elif hasattr(self, "feature_names_in_"):
            del self.feature_names_in_
        self.n_features_in_ = sum(
            1 for a, attribute in enumerate(description["attributes"], start=1)
            if attribute["kind"] != "label" and a != description["class_attribute"]
        )
        self.classes_ = classes
        self.report_ = _without_time_line(result["report"])
        self._model = model
        self._files = files
        self._stem = stem
        self._texts = result["classifier_texts"][: model.trials]
        self._data = {"description": description, "training": table, "test": test}
        return self

    def cross_validation_report(self, X, y, folds=10, *, stem=None):
        """The report of a cross-validation over `folds` folds of X and y
        (trevik-cli build --xval), without the time line; the estimator is
        left as it is."""
        what, low, high = _range_text("folds")
        folds = self._checked("folds", folds, low, high, what)
        result = self._run(X, y, stem, None, folds)[0]
        return _without_time_line(result["report"])

    def __sklearn_is_fitted__(self):
        return hasattr(self, "_model")

    def _inputs(self, X):
        """The slots of the cases of X, read against the classifier's input
        attributes."""
        check_is_fitted(self)
        if isinstance(X, pd.DataFrame) or hasattr(X, "shape"):
            self._check_feature_names(X, reset=False)
        names, columns, _ = _frames.columns_of(X)
        if len(columns) != self.n_features_in_:
            raise ValueError(
                f"X has {len(columns)} features, but {type(self).__name__} is expecting "
                f"{self.n_features_in_} features as input."
            )
        attributes = self._model.attributes
        inputs = self._model.inputs
        slots = np.empty((len(columns[0]), len(inputs)), dtype=np.uint32)
        for j, (name, series, a) in enumerate(zip(names, columns, inputs)):
            slots[:, j] = _frames.attribute_slots(attributes[a - 1], series, name)
        return slots

    def _classify(self, X):
        slots = self._inputs(X)
        return self._model.classify(slots)

    def predict_proba(self, X):
        """Class probabilities, columns in classes_ order: the vote the
        classifier gives each case, scaled to sum to 1, as
        trevik-cli classify --probs prints them."""
        return self._classify(X)[1].astype(np.float64)

    def predict(self, X):
        predicted = self._classify(X)[0]
        return self.classes_[predicted - 1]

    def _more_tags(self):
        # Strings are values of discrete attributes, NaN unknown values.
        return {"allow_nan": True, "X_types": ["2darray", "string"]}

    # ------------------------------------------------------------ texts

    def _text(self, print_trial, trial):
        check_is_fitted(self)
        text = print_trial(int(trial))  # also the errors of a trial not there or of the other kind
        # The report's own text: the classifier file holds weights to six
        # digits, which may print otherwise in their last one.
        texts = getattr(self, "_texts", None)
        return texts[int(trial)] if texts else text

    def tree_text(self, trial=0):
        """The tree of boosting trial `trial` as the report prints it."""
        return self._text(self._model.tree_text, trial)

    def rules_text(self, trial=0):
        """The ruleset of boosting trial `trial` as the report prints it."""
        return self._text(self._model.rules_text, trial)

    def _trials(self, trial, every_one):
        """The first and last trial to export: `trial`, or all of them when
        it is None and `every_one`, else trial 0."""
        check_is_fitted(self)
        if trial is None:
            return (0, self._model.trials - 1) if every_one else (0, 0)
        if trial == "all":
            return 0, self._model.trials - 1
        return int(trial), int(trial)

    def to_dot(self, trial=0):
        """The tree of trial `trial` (or of every trial, with "all") as a
        Graphviz graph, as trevik-cli export --format dot draws it."""
        return self._model.to_dot(*self._trials(trial, False))

    def to_json(self, trial=None):
        """The classifier as JSON, as trevik-cli export --format json writes
        it: every trial, or trial `trial`."""
        return self._model.to_json(*self._trials(trial, True))

    # ------------------------------------------------------------ files

    def save(self, stem):
        """Writes the data set and the classifier as trevik-cli build would:
        STEM.names, STEM.data (and STEM.test and STEM.costs when the fit had
        them) and STEM.tree or STEM.rules, for trevik-cli and the desktop
        program. A loaded classifier has only its names, costs and
        classifier files to write."""
        check_is_fitted(self)
        folder, name = _split_stem(stem)
        base = os.path.join(folder, name)
        files = dict(self._files)
        data = getattr(self, "_data", None)
        if data is not None:
            files[".data"] = _engine.case_text(data["description"], data["training"])
            if data["test"] is not None:
                files[".test"] = _engine.case_text(data["description"], data["test"])
        for extension in (".names", ".data", ".test", ".costs", ".tree", ".rules"):
            if extension in files:
                with open(base + extension, "wb") as out:
                    out.write(files[extension])

    def __getstate__(self):
        state = dict(super().__getstate__())  # a copy: the estimator keeps its classifier
        state.pop("_model", None)
        return state

    def __setstate__(self, state):
        super().__setstate__(state)
        if "_files" in state:
            self._model = _engine.Model(state["_files"], state["_stem"])
