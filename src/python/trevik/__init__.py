"""Trevik from Python: decision trees and rulesets, optionally boosted, as a
scikit-learn classifier over the engine that trevik-cli and the desktop
program run, with the same results on the same data.

    import pandas as pd, trevik
    data = pd.read_csv("iris.csv")
    model = trevik.TrevikClassifier(boost=10).fit(data.drop(columns="species"), data["species"])
    print(model.report_)
    model.save("iris")          # iris.names, iris.data, iris.tree: for trevik-cli and the desktop

TrevikClassifier is the estimator; read_dataset reads a data set's files
into a data frame; load returns a fitted estimator from a saved classifier.
Errors the engine reports raise TrevikError (a ValueError) with its text.
"""

from ._engine import RELEASE as __version__
from ._engine import TrevikError
from ._estimator import TrevikClassifier
from ._data_set import TrevikWarning, load, read_dataset

__all__ = ["TrevikClassifier", "TrevikError", "TrevikWarning", "load", "read_dataset"]
