#!/usr/bin/env bash
# The cluster tools on this machine's cores with GNU parallel (no ssh):
# cross-validation as fold jobs merged into the report of one process, for
# trees, rules, boosting and costs (and votes that tie); a case file
# classified in shards; an option sweep's table.
#   cluster_tools_test.sh SOURCE_DIR TREVIK_CLI
set -euo pipefail
root=$1
export TREVIK_CLI=$2
if ! command -v parallel >/dev/null; then
  echo "cluster tools: GNU parallel is missing (tools/install-deps installs it)" >&2
  exit 1
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/trevik-cluster-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
without_dates() { grep -v -e '^Trevik \[Release' -e '^Time:' "$1"; }

# check STEM FOLDS COSTS BUILD_OPTIONS...
check() {
  local stem=$1 folds=$2 costs=$3
  shift 3
  local dir
  dir=$(mktemp -d "$work/$stem-XXXX")
  cp "$root/datasets/$stem/$stem".* "$dir/"
  [[ -n $costs ]] && printf '%b' "$costs" >"$dir/$stem.costs"
  if ! "$root/tools/cluster/xval-parallel" "$dir/$stem" "$folds" -j 4 -- --output "$dir/merged" "$@" \
    >"$dir/printed" 2>"$dir/err"; then
    fail "xval-parallel $stem $*: $(cat "$dir/err")"
    return
  fi
  "$TREVIK_CLI" build --quiet --xval "$folds" --output "$dir/one" "$@" "$dir/$stem"
  cmp -s <(without_dates "$dir/one.out") <(without_dates "$dir/merged.out") ||
    fail "xval-parallel $stem $*: the merged report differs from the one-process report"
  cmp -s "$dir/printed" "$dir/merged.out" || fail "xval-parallel $stem $*: the report printed is not PREFIX.out"
}

check pima 10 "" --seed 1
check breastcancer 10 "" --seed 2 --rules
check glass 10 "" --seed 1 --boost 10 --threads 2
check pima 10 "pos, neg: 3\nneg, pos: 0.5\n" --seed 1 --boost 10
check breastcancer 5 "benign, malignant: 4\n" --seed 1 --rules
check housevotes 10 "" --seed 1 --boost 4 --rules

# A case file in shards, joined: the whole file's output.
dir=$work/shards
mkdir "$dir"
cp "$root/datasets/housevotes/housevotes".* "$dir/"
"$TREVIK_CLI" build --quiet --boost 4 --rules "$dir/housevotes"
cat "$dir/housevotes.data" "$dir/housevotes.test" >"$dir/all.cases"
for format in tsv json; do
  "$TREVIK_CLI" classify --format "$format" --probs "$dir/housevotes" "$dir/all.cases" >"$dir/whole.$format"
  TREVIK_SHARD_LINES=53 "$root/tools/cluster/classify-parallel" "$dir/housevotes" "$dir/all.cases" -j 4 -- \
    --format "$format" --probs >"$dir/joined.$format"
  cmp -s "$dir/whole.$format" "$dir/joined.$format" || fail "classify-parallel ($format) differs from one run"
done

# A sweep: one table row per option set, its figures those of the run.
dir=$work/sweep
mkdir "$dir"
cp "$root/datasets/iris/iris".* "$dir/"
if "$root/tools/sweep" --jobs 4 "$dir/iris" --cf=10,25 --rules, >"$dir/table" 2>"$dir/err"; then
  [[ $(grep -c completed "$dir/table") -eq 4 ]] || fail "sweep: not 4 completed runs: $(cat "$dir/table")"
  "$TREVIK_CLI" build --quiet --cf 25 --rules --output "$dir/check" --summary-json "$dir/check.json" "$dir/iris"
  expected=$(python3 -c 'import json,sys; print("%.1f" % json.load(open(sys.argv[1]))["test"]["final"]["error_percent"])' \
    "$dir/check.json")
  grep -Eq "^ +3 +--cf 25 --rules +[0-9]+ +$expected " "$dir/table" || fail "sweep: row 3 is not --cf 25 --rules with $expected%"
else
  fail "sweep: $(cat "$dir/err")"
fi

if [[ $failures -ne 0 ]]; then
  echo "cluster tools: $failures failed" >&2
  exit 1
fi
echo "cluster tools: merged reports, shards and the sweep as one process writes them"
