"""A fit holds no interpreter lock while the engine builds, and Ctrl-C stops
it with KeyboardInterrupt, leaving the estimator as it was."""

import os
import subprocess
import sys
import threading
import time

import numpy as np

import trevik

# Without a stop this fit takes several minutes: one million noisy cases,
# trees down to single cases, twenty boosting trials.
LONG_FIT = """
import _thread, threading, numpy as np, trevik
from sklearn.exceptions import NotFittedError
from sklearn.utils.validation import check_is_fitted
rng = np.random.default_rng(1)
X = rng.normal(size=(1000000, 8)).astype(np.float32)
y = (X[:, 0] + X[:, 1] * X[:, 2] + rng.normal(size=len(X)) > 0).astype(int)
estimator = trevik.TrevikClassifier(boost=20, min_cases=1)
threading.Timer(1.0, _thread.interrupt_main).start()
try:
    estimator.{call}
    print("finished")
except KeyboardInterrupt:
    try:
        check_is_fitted(estimator)
        print("fitted")
    except NotFittedError:
        print("stopped")
"""


def run_interrupted(call):
    # Were the stop not to work, the child would run for minutes, far past
    # the timeout.
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path))
    result = subprocess.run([sys.executable, "-c", LONG_FIT.format(call=call)], capture_output=True, text=True,
                            timeout=120, env=environment)
    return result.stdout.strip(), result.stderr


def test_ctrl_c_stops_a_fit_and_keeps_nothing():
    out, err = run_interrupted("fit(X, y)")
    assert out == "stopped", err


def test_ctrl_c_stops_a_cross_validation():
    out, err = run_interrupted("cross_validation_report(X, y, 1000)")
    assert out == "stopped", err


def test_other_threads_run_while_the_engine_builds():
    # A fit of about two seconds, nearly all of it in the engine.
    rng = np.random.default_rng(2)
    X = rng.normal(size=(1000000, 8)).astype(np.float32)
    y = (X[:, 0] + rng.normal(size=len(X)) > 0).astype(int)
    fitting = threading.Thread(target=lambda: trevik.TrevikClassifier().fit(X, y))
    interval = sys.getswitchinterval()
    # A thread holding the lock now keeps it until it lets it go itself.
    sys.setswitchinterval(1000)
    try:
        fitting.start()
        time.sleep(0.5)  # the fit converts its data and enters the engine
        still_fitting = fitting.is_alive()
    finally:
        sys.setswitchinterval(interval)
    fitting.join()
    assert still_fitting
