#!/usr/bin/python3
"""Fitting from a data frame against trevik-cli build on the same data.

    PYTHONPATH=build/python bench/python_fit.py --cli build/src/trevik-cli \\
        [--cases 100000] [--runs 5] [--threads 1] [--data /tmp/trevik-bench-python] [--flags "--rules" ...]

Makes the synthetic data set of bench/run-bench (20 continuous and 5 discrete
attributes, 4 classes, 2 % unknown values) unless it is there, reads it into
a data frame with trevik.read_dataset (not timed), and times, for each set of
flags, trevik-cli build on the files and TrevikClassifier.fit on the frame
with the same options: the whole call, from the frame to the classifier held
in memory. The data set has no test file, so that both do the same work: read
the cases, build, evaluate on the training cases, write the report and the
classifier. The two are timed in turn, --runs pairs, with the same number
of threads; prints the median of each and the median of the pairs' ratios.
"""

import argparse
import os
import shlex
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

# trevik-cli build's flags and the estimator's parameters for the same options.
OPTION_SETS = {
    "": {},
    "--rules": {"rules": True},
    "--boost 10": {"boost": 10},
    "--subsets --fuzzy": {"subsets": True, "fuzzy": True},
}


def make_data(folder, cases):
    stem = os.path.join(folder, f"p{cases}")
    if not os.path.exists(stem + ".data"):
        os.makedirs(folder, exist_ok=True)
        subprocess.run(
            [sys.executable, os.path.join(HERE, "peers", "make_synthetic.py"), "--cases", str(cases),
             "--cont", "20", "--disc", "5", "--classes", "4", "--unknown", "0.02", "--test-cases", "0",
             "--out", stem],
            check=True,
        )
        if os.path.exists(stem + ".test"):
            os.remove(stem + ".test")
    return stem


def seconds(run):
    start = time.perf_counter()
    run()
    return time.perf_counter() - start


def paired_medians(first, second, runs):
    """The median times of two calls timed in turn, so that both meet the
    same load on the machine; and the median of each pair's ratio."""
    pairs = [(seconds(first), seconds(second)) for _ in range(runs)]
    return (
        statistics.median(a for a, _ in pairs),
        statistics.median(b for _, b in pairs),
        statistics.median(b / a for a, b in pairs),
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--cases", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--data", default="/tmp/trevik-bench-python")
    parser.add_argument("--flags", action="append", help="one of: " + ", ".join(repr(f) for f in OPTION_SETS))
    parser.add_argument("--threads", type=int, default=1, help="threads for both (default 1)")
    args = parser.parse_args()

    import trevik

    stem = make_data(args.data, args.cases)
    X, y = trevik.read_dataset(stem)
    print(f"{os.path.basename(stem)}: {X.shape[0]} cases, {X.shape[1]} attributes, {len(y.cat.categories)} classes")
    print(f"{'flags':22} {'cli (s)':>9} {'fit (s)':>9} {'fit/cli':>8}  (medians of {args.runs} pairs, {args.threads} thread(s))")
    for flags in args.flags or [""]:
        params = {**OPTION_SETS[flags], "threads": args.threads}
        cli = [args.cli, "build", stem, "--quiet", "--threads", str(args.threads), *shlex.split(flags)]
        cli_median, fit_median, ratio = paired_medians(
            lambda: subprocess.run(cli, check=True),
            lambda: trevik.TrevikClassifier(**params).fit(X, y, stem="p"),
            args.runs,
        )
        print(f"{flags or '(defaults)':22} {cli_median:9.3f} {fit_median:9.3f} {ratio:8.3f}")


if __name__ == "__main__":
    main()
