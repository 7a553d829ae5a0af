#!/usr/bin/python3
"""Writes chain-shaped data (STEM.names, STEM.data): one continuous attribute
whose classes alternate in short regular runs, as a duty-cycle sensor log
does, and which grows trees as deep as the data is long. Used to time
pruning and rule forming on such trees.

    make_chain_set.py --cases N --out DIR/STEM [--run 50] [--classes 2]

Case i has the value i and the class (i div --run) mod --classes. The output
depends only on the options.
"""
import argparse
import os


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cases", type=int, required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--run", type=int, default=50)
    ap.add_argument("--classes", type=int, default=2)
    args = ap.parse_args()

    folder = os.path.dirname(args.out)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(args.out + ".names", "w") as f:
        f.write(", ".join("c%d" % k for k in range(args.classes)) + ".\n\n")
        f.write("t: continuous.\n")
    with open(args.out + ".data", "w") as f:
        for i in range(args.cases):
            f.write("%d,c%d\n" % (i, (i // args.run) % args.classes))


if __name__ == "__main__":
    main()
