#!/usr/bin/env bash
# The bash completion of trevik-cli: commands, options of each command,
# option values (also after "="), and data sets by their stems.
set -uo pipefail
script=$1
source "$script"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/sets"
touch "$folder/sets/iris.names" "$folder/sets/iris.data" "$folder/sets/glass.names" "$folder/sets/notes.txt"
cd "$folder"

failures=0
# expect "WORDS..." "EXPECTED REPLIES": the last word is the one completed.
expect() {
  read -r -a COMP_WORDS <<<"$1"
  [[ $1 == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  _trevik_cli
  local got
  got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//')
  if [[ $got != "$2" ]]; then
    echo "FAILED: '$1' gave '$got', expected '$2'"
    failures=$((failures + 1))
  fi
}

expect "trevik-cli b" "build"
expect "trevik-cli " "--help --version build classify export import merge-folds"
expect "trevik-cli m" "merge-folds"
expect "trevik-cli merge-folds --" "--help --quiet --summary-json --version"
expect "trevik-cli build --fo" "--fold"
expect "trevik-cli classify --fi" "--first-case"
expect "trevik-cli build --no-b" "--no-boost"
expect "trevik-cli build --su" "--subsets --summary-json"
expect "trevik-cli classify --p" "--probs"
expect "trevik-cli classify --boo" ""
expect "trevik-cli classify --format " "csv json tsv"
expect "trevik-cli classify --format = j" "json"
expect "trevik-cli export --format " "dot json svg"
expect "trevik-cli export --t" "--tree --trial"
expect "trevik-cli export --trial " "all"
expect "trevik-cli export --trial 2 sets/g" "sets/glass"
expect "trevik-cli import --te" "--test --test-file"
expect "trevik-cli import --format " "arff csv tsv"
expect "trevik-cli import --type=age=d" "age=date age=discrete"
expect "trevik-cli import --test 20 sets/n" "sets/notes.txt"
expect "trevik-cli import --target " ""
expect "trevik-cli build --boost " ""
expect "trevik-cli build se" "sets/"
expect "trevik-cli build sets/" "sets/glass sets/iris"
expect "trevik-cli build --boost = 5 sets/i" "sets/iris"
expect "trevik-cli build --boost 5 sets/iris " ""
expect "trevik-cli classify --probs sets/iris sets/n" "sets/notes.txt"

if [[ $failures -ne 0 ]]; then
  echo "$failures failed"
  exit 1
fi
echo "completion: all replies as expected"
