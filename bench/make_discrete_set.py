#!/usr/bin/python3
"""Writes a data set of discrete attributes only (STEM.names, STEM.data and
STEM.test with a quarter as many cases), for timing tests on value subsets.

    make_discrete_set.py --cases N --out DIR/STEM [--atts 50] [--max-values 30]
                         [--classes 4] [--unknown 0.02] [--noise 0.05] [--seed 1]

Attribute j has between 2 and --max-values values (evenly spread over the
attributes) with unequal frequencies. The class is given by value subsets of
three attributes, then --noise of the classes are changed at random and each
value is made unknown ("?") with probability --unknown. The output depends
only on the options.
"""
import argparse
import os

import numpy as np


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cases", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--atts", type=int, default=50)
    ap.add_argument("--max-values", type=int, default=30)
    ap.add_argument("--classes", type=int, default=4)
    ap.add_argument("--unknown", type=float, default=0.02)
    ap.add_argument("--noise", type=float, default=0.05)
    ap.add_argument("--seed", type=int, default=1)
    args = ap.parse_args()

    rng = np.random.default_rng(args.seed)
    sizes = [int(round(x)) for x in np.linspace(2, args.max_values, args.atts)]
    probs = [rng.dirichlet(np.full(k, 1.5)) for k in sizes]
    # The class rule: three of the attributes with most values, each split
    # into two random halves of its values; the 8 combinations map to classes.
    rule_atts = list(np.argsort(sizes)[::-1][:3])
    halves = [rng.permutation(sizes[a]) < sizes[a] // 2 for a in rule_atts]
    combo_class = rng.integers(0, args.classes, 8)
    combo_class[:args.classes] = np.arange(args.classes)  # every class occurs

    os.makedirs(os.path.dirname(os.path.abspath(args.out)), exist_ok=True)
    with open(args.out + ".names", "w") as f:
        f.write("| Discrete data set written by make_discrete_set.py\n| options: %s\n\n" % vars(args))
        f.write(", ".join("k%d" % (c + 1) for c in range(args.classes)) + ".\n\n")
        for j, k in enumerate(sizes):
            f.write("d%d: %s.\n" % (j + 1, ", ".join("v%d" % (v + 1) for v in range(k))))

    labels = np.array(["k%d" % (c + 1) for c in range(args.classes)])
    names = [np.array(["v%d" % (v + 1) for v in range(k)] + ["?"]) for k in sizes]
    for ext, count in ((".data", args.cases), (".test", max(1, args.cases // 4))):
        with open(args.out + ext, "w") as f:
            done = 0
            while done < count:
                n = min(100000, count - done)
                cols = [rng.choice(k, size=n, p=p) for k, p in zip(sizes, probs)]
                combo = np.zeros(n, dtype=int)
                for bit, (a, half) in enumerate(zip(rule_atts, halves)):
                    combo |= half[cols[a]].astype(int) << bit
                cls = combo_class[combo]
                flip = rng.random(n) < args.noise
                cls[flip] = (cls[flip] + rng.integers(1, args.classes, flip.sum())) % args.classes
                line = labels[cls]
                for j in range(len(sizes) - 1, -1, -1):
                    v = np.where(rng.random(n) < args.unknown, sizes[j], cols[j])
                    line = np.char.add(np.char.add(names[j][v], ","), line)
                f.write("\n".join(line.tolist()) + "\n")
                done += n
    print("wrote %s (.data %d cases, .test %d cases)" % (args.out, args.cases, max(1, args.cases // 4)))


if __name__ == "__main__":
    main()
