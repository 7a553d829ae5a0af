# Sourced by the cluster tools: sets `cli` to the absolute path of the
# trevik-cli to run: $TREVIK_CLI, else this checkout's build, else the one
# on the PATH. Jobs on other hosts need it at the same path there.
cli=${TREVIK_CLI:-}
if [[ -z $cli ]]; then
  cli=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build/src/trevik-cli
  [[ -x $cli ]] || cli=$(command -v trevik-cli || true)
fi
if [[ -z $cli || ! -x $cli ]]; then
  echo "${0##*/}: no trevik-cli: build this checkout (tools/build), install it, or set TREVIK_CLI" >&2
  exit 1
fi
cli=$(realpath "$cli")
