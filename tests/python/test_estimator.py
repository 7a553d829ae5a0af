"""TrevikClassifier as a scikit-learn estimator: the common checks, model
selection, pickling, and the errors of bad parameters and bad data."""

import pickle
import re
import warnings

import numpy as np
import pandas as pd
import pytest
from sklearn.exceptions import NotFittedError
from sklearn.model_selection import GridSearchCV, cross_val_score
from sklearn.pipeline import make_pipeline
from sklearn.preprocessing import FunctionTransformer
from sklearn.utils.estimator_checks import check_estimator

import trevik
from conftest import dataset_stem


@pytest.fixture(scope="module")
def iris():
    return trevik.read_dataset(dataset_stem("iris"))


@pytest.fixture(scope="module")
def breastcancer():
    return trevik.read_dataset(dataset_stem("breastcancer"))


@pytest.mark.parametrize("params", [{}, {"rules": True}, {"boost": 5, "subsets": True}])
def test_passes_the_scikit_learn_estimator_checks(params):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        check_estimator(trevik.TrevikClassifier(**params))


def test_cross_validation_and_grid_search_run(breastcancer):
    X, y = breastcancer
    scores = cross_val_score(trevik.TrevikClassifier(), X, y, cv=5)
    assert len(scores) == 5 and scores.min() > 0.85
    search = GridSearchCV(trevik.TrevikClassifier(), {"cf": [0.05, 0.25], "boost": [1, 5]}, cv=3)
    search.fit(X, y)
    assert set(search.best_params_) == {"cf", "boost"}
    assert len(search.cv_results_["mean_test_score"]) == 4
    assert search.best_estimator_.predict(X).shape == (len(X),)


def test_in_a_pipeline_the_frame_keeps_its_columns(breastcancer):
    X, y = breastcancer
    pipeline = make_pipeline(FunctionTransformer(lambda frame: frame.iloc[:, :5]), trevik.TrevikClassifier())
    pipeline.fit(X, y)
    assert list(pipeline[-1].feature_names_in_) == list(X.columns[:5])
    assert (pipeline.predict(X) == pipeline[-1].predict(X.iloc[:, :5])).all()


@pytest.mark.parametrize("params", [{}, {"rules": True, "boost": 4}])
def test_pickling_keeps_the_classifier(breastcancer, params, tmp_path):
    X, y = breastcancer
    estimator = trevik.TrevikClassifier(**params).fit(X, y, stem="breastcancer")
    copy = pickle.loads(pickle.dumps(estimator))
    np.testing.assert_array_equal(copy.predict_proba(X), estimator.predict_proba(X))
    assert copy.report_ == estimator.report_
    assert copy.get_params() == estimator.get_params()
    # The original keeps its classifier, and the copy can still write its files.
    assert (estimator.predict(X) == copy.predict(X)).all()
    copy.save(tmp_path / "copy")
    assert (tmp_path / "copy.data").read_bytes().count(b"\n") == len(X)


def test_attributes_follow_the_conventions(iris):
    X, y = iris
    estimator = trevik.TrevikClassifier()
    assert estimator.fit(X, y) is estimator
    assert list(estimator.feature_names_in_) == list(X.columns)
    assert estimator.n_features_in_ == 4
    assert list(estimator.classes_) == ["setosa", "versicolor", "virginica"]
    probabilities = estimator.predict_proba(X)
    assert probabilities.shape == (len(X), 3)
    np.testing.assert_allclose(probabilities.sum(axis=1), 1, rtol=1e-6)
    assert estimator.score(X, y) > 0.9


@pytest.mark.parametrize(
    "params,message",
    [
        ({"cf": 1.5}, r"cf \(pruning CF as a fraction\) should be in 0 \.\. 1, not 1\.5"),
        ({"cf": -0.1}, r"cf .* should be in 0 \.\. 1"),
        ({"boost": 0}, r"boost \(boosting trials\) should be a whole number in 1 \.\. 1000, not 0"),
        ({"boost": 2.5}, r"boost .* whole number"),
        ({"bands": 1}, r"bands \(utility bands\) should be 0 or a whole number in 2 \.\. 10000, not 1"),
        ({"min_cases": 0}, r"min_cases \(minimum cases\) should be a whole number in 1 \.\. 1000000"),
        ({"sample": 0.995}, r"sample \(the fraction of the data to train on\) should be 0 or in 0\.01 \.\. 0\.99"),
        ({"seed": -1}, r"seed \(the seed\) should be a whole number in 0 \.\. 1000000"),
        ({"threads": 0}, r"threads \(the number of threads\) should be a whole number in 1 \.\. 256"),
        ({"rules": "yes"}, r"rules should be True or False, not 'yes'"),
        ({"costs": [1]}, r"costs should be a dict"),
        ({"costs": {("setosa", "iris"): 2}}, r"costs: 'iris' is not one of the classes"),
        ({"costs": {("setosa", "virginica"): -2}}, r"costs: the cost -2 .* at least 0"),
        ({"costs": {"setosa": 2}}, r"costs: the key 'setosa' is not a pair"),
    ],
)
def test_a_bad_parameter_names_itself_and_its_range(iris, params, message):
    X, y = iris
    estimator = trevik.TrevikClassifier(**params)
    with pytest.raises(ValueError, match=message):
        estimator.fit(X, y)
    assert not hasattr(estimator, "classes_")


def test_data_that_does_not_fit_raises_clear_errors(iris):
    X, y = iris
    estimator = trevik.TrevikClassifier().fit(X, y)
    cases = [
        (lambda: estimator.predict(X.to_numpy()[:, :3]), ValueError, "X has 3 features, but TrevikClassifier is expecting 4"),
        (lambda: estimator.predict(X.to_numpy()[:, 0]), ValueError, "Expected 2D array"),
        (lambda: estimator.predict(X.rename(columns={"Petal.Width": "w"})), ValueError, "feature names"),
        (lambda: trevik.TrevikClassifier().fit(X, y[:-1]), ValueError, "inconsistent numbers of samples"),
        (lambda: trevik.TrevikClassifier().fit(X, np.zeros(len(X))), ValueError, "one class only"),
        (lambda: trevik.TrevikClassifier().fit(X, np.linspace(0, 1, len(X))), ValueError, "Unknown label type"),
        (lambda: trevik.TrevikClassifier().fit(X.iloc[:0], y.iloc[:0]), ValueError, "0 sample"),
        (lambda: trevik.TrevikClassifier().fit(X.assign(extra=np.inf), y), ValueError, "infinite value"),
        (lambda: trevik.TrevikClassifier().fit(X.assign(x=X["Sepal.Width"] * 1e300), y), ValueError, "single"),
        (lambda: trevik.TrevikClassifier().predict(X), NotFittedError, "not fitted"),
        (lambda: estimator.tree_text(1), trevik.TrevikError, "trials 0 .. 0"),
        (lambda: estimator.rules_text(), trevik.TrevikError, "no rules"),
    ]
    for call, error, message in cases:
        with pytest.raises(error, match=message):
            call()


def test_names_a_file_cannot_hold_are_refused():
    X = pd.DataFrame({"a": [1.0, 2.0, 3.0, 4.0], "a ": [1.0, 2.0, 3.0, 4.0]})
    y = ["p", "q", "p", "q"]
    with pytest.raises(ValueError, match="two attributes are named 'a'"):
        trevik.TrevikClassifier().fit(X, y)
    X = pd.DataFrame({"attributes excluded": [1.0, 2.0, 3.0, 4.0]})
    with pytest.raises(ValueError, match="cannot be held in a names file"):
        trevik.TrevikClassifier().fit(X, y)
    with pytest.raises(ValueError, match="reads as an unknown class"):
        trevik.TrevikClassifier().fit(pd.DataFrame({"a": [1.0, 2.0, 3.0]}), ["?", "p", "q"])


def test_eval_set_must_fit_the_training_data(iris):
    X, y = iris
    with pytest.raises(ValueError, match="not classes of y, such as 'rose'"):
        trevik.TrevikClassifier().fit(X, y, eval_set=(X.iloc[:2], ["setosa", "rose"]))
    with pytest.raises(ValueError, match="the columns of X"):
        trevik.TrevikClassifier().fit(X, y, eval_set=(X.iloc[:2, :3], y.iloc[:2]))


def test_column_kinds(tmp_path):
    frame = pd.DataFrame(
        {
            "number": [1.5, 2.0, np.nan, 4.0, 5.0, 6.0],
            "numbers as objects": pd.Series([1, 2, None, 4, 5, 6], dtype=object),
            "text": ["a", "b", "a", None, "N/A", "b"],
            "flag": [True, False, True, True, False, False],
            "grade": pd.Categorical(["lo", "mid", "hi", "top", "lo", "mid"],
                                    categories=["lo", "mid", "hi", "top"], ordered=True),
            "day": pd.to_datetime(["2002-04-03", "2002-04-04", None, "2003-01-01", "1999-12-31", "2000-02-29"]),
            "stamp": pd.to_datetime(["2002-04-03 12:00:29", "2002-04-03 12:00:30", None, "2003-01-01 00:00",
                                     "1999-12-31 23:59", "2000-02-29 08:15"]),
            "time": pd.to_timedelta(["00:00:00", "23:59:59", None, "07:05:00", "12:00:00", "01:02:03"]),
        }
    )
    estimator = trevik.TrevikClassifier().fit(frame, ["y", "n", "y", "n", "y", "n"])
    estimator.save(tmp_path / "kinds")
    # Entries are aligned: compare them with one blank after the colon.
    names = re.sub(r": +", ": ", (tmp_path / "kinds.names").read_text())
    for line in [
        "number: continuous.",
        "numbers as objects: continuous.",
        "text: a, b.",
        "flag: True, False.",
        "grade: [ordered] lo, mid, hi, top.",
        "day: date.",
        "stamp: timestamp.",
        "time: time.",
    ]:
        assert "\n" + line + "\n" in names
    first, third = (tmp_path / "kinds.data").read_text().splitlines()[0:3:2]
    assert first == "1.5,1,a,True,lo,2002/04/03,2002/04/03 12:00:00,00:00:00,y"
    assert third == "?,?,a,True,hi,?,?,?,y"
    # Half a minute goes up, as a case file's timestamp is read.
    assert (tmp_path / "kinds.data").read_text().splitlines()[1].split(",")[6] == "2002/04/03 12:01:00"


def test_a_column_of_one_value_collects_it(tmp_path):
    X = pd.DataFrame({"x": [1.0, 2.0, 3.0, 4.0, 5.0, 6.0], "same": ["s"] * 6})
    estimator = trevik.TrevikClassifier().fit(X, ["a", "a", "a", "b", "b", "b"], stem="one")
    estimator.save(tmp_path / "one")
    assert re.search(r"\nsame: +discrete 2\.\n", (tmp_path / "one.names").read_text())
    assert estimator.predict(pd.DataFrame({"x": [1.0, 6.0], "same": ["s", "t"]})).tolist() == ["a", "b"]
