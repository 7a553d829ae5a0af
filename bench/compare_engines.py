#!/usr/bin/python3
"""Runs two trevik-cli binaries on the same data sets and option sets and
checks that their reports, classifier files and classify output are identical
apart from the run's date and time.

A speed-up must never change a result: build the engine before the change
into a reference binary, then

    bench/compare_engines.py --ref /tmp/trevik-cli-ref --new build/src/trevik-cli \
        datasets/* /tmp/syn/s10000

Each data-set argument is a folder holding STEM.names, STEM.data and maybe
STEM.test (STEM = the folder's name). Exit status 0 when everything matched.
"""
import argparse
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile

# The option sets compared by default; each builds in a fresh copy of the data set.
OPTION_SETS = [
    [],
    ["--fuzzy"],
    ["--subsets"],
    ["--rules"],
    ["--rules", "--bands", "5"],
    ["--boost", "10"],
    ["--boost", "10", "--rules"],
    ["--winnow"],
    ["--xval", "10", "--seed", "1"],  # the folds come from the seed
    ["--sample", "50", "--seed", "7"],
    ["--subsets", "--fuzzy", "--cf", "10", "--min", "5"],
]


def normalise(text, kind):
    """Drops the lines that hold the run's date or time."""
    lines = text.split("\n")
    if kind == "out":
        lines = [l for l in lines if not l.startswith("Trevik [Release") and not l.startswith("Time:")]
    else:
        lines = [l for l in lines if not l.startswith("id=")]
    return "\n".join(lines)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1")
    except FileNotFoundError:
        return None


def run_one(binary, folder, stem, options, work, extra=()):
    """Builds in a copy of `folder`; returns {file kind: normalised text}."""
    shutil.copytree(folder, work)
    for ext in (".out", ".tree", ".rules", ".set"):
        p = os.path.join(work, stem + ext)
        if os.path.exists(p):
            os.remove(p)
    base = os.path.join(work, stem)
    build = subprocess.run([binary, "build", "--quiet", *options, *extra, base], capture_output=True)
    result = {"exit": str(build.returncode)}
    for ext in ("out", "tree", "rules"):
        text = read(base + "." + ext)
        if text is not None:
            result[ext] = normalise(text, ext)
    if build.returncode == 0 and os.path.exists(base + ".test") and "--xval" not in options:
        cls = subprocess.run([binary, "classify", base, base + ".test"], capture_output=True)
        result["classify"] = cls.stdout.decode("latin-1") + "exit " + str(cls.returncode)
    return result


def compare(args, folder, options, scratch):
    stem = os.path.basename(os.path.normpath(folder))
    tag = stem + "_" + "_".join(o.lstrip("-") for o in options)
    ref = run_one(args.ref, folder, stem, options, os.path.join(scratch, tag + "_ref"))
    new = run_one(args.new, folder, stem, options, os.path.join(scratch, tag + "_new"), args.new_flags.split())
    diffs = [k for k in sorted(set(ref) | set(new)) if ref.get(k) != new.get(k)]
    if not args.keep:
        shutil.rmtree(os.path.join(scratch, tag + "_ref"))
        shutil.rmtree(os.path.join(scratch, tag + "_new"))
    return stem, " ".join(options) or "(default)", diffs, ref.get("exit")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ref", required=True, help="reference trevik-cli")
    parser.add_argument("--new", required=True, help="trevik-cli under test")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--options", action="append", help="one option set (repeatable), e.g. --options='--boost 10' or --options=--fuzzy")
    parser.add_argument("--keep", action="store_true", help="keep the work folders")
    parser.add_argument("--new-flags", default="", help="flags given to the binary under test only, e.g. --new-flags='--threads 4'")
    parser.add_argument("folders", nargs="+")
    args = parser.parse_args()
    option_sets = [o.split() for o in args.options] if args.options else OPTION_SETS
    scratch = tempfile.mkdtemp(prefix="trevik-compare-")
    failures = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = [pool.submit(compare, args, f, o, scratch) for f in args.folders for o in option_sets]
        for fut in futures:
            stem, opts, diffs, code = fut.result()
            status = "same" if not diffs else "DIFFERENT: " + ", ".join(diffs)
            if diffs:
                failures += 1
            print(f"{stem:14s} {opts:40s} exit {code}  {status}", flush=True)
    if not args.keep:
        shutil.rmtree(scratch)
    else:
        print("work folders in", scratch)
    print(f"{len(futures) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
