#!/usr/bin/env bash
# The Debian package: cpack -G DEB in the build folder makes a .deb that
# unpacks (dpkg -x) into a scratch root with the programs, manual pages,
# completion, desktop entry, icons and the Python package where Debian puts
# them, names the libraries the programs need, and whose programs and Python
# package run.
set -uo pipefail
build=$1
source_dir=$2
with_gui=$3
with_python=${4:-OFF}
python=${5:-/usr/bin/python3}  # the Python the package is built for
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  fail "cpack -G DEB"
  exit 1
}
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || { fail "one .deb expected, got: ${debs[*]}"; exit 1; }
deb=${debs[0]}
dpkg -x "$deb" "$scratch/root" || { fail "dpkg -x"; exit 1; }
root=$scratch/root

release=$("$root/usr/bin/trevik-cli" --version)
version=$(dpkg-deb -f "$deb" Version)
[[ $release == "trevik-cli $version" ]] || fail "version: package $version, program '$release'"
[[ $(basename "$deb") == "trevik_${version}_$(dpkg --print-architecture).deb" ]] || fail "file name $(basename "$deb")"
[[ $(dpkg-deb -f "$deb" Package) == trevik ]] || fail "package name"

expected=(usr/bin/trevik-cli usr/share/man/man1/trevik-cli.1.gz usr/share/bash-completion/completions/trevik-cli
  usr/share/doc/trevik/guide.md usr/share/doc/trevik/screenshots/main-window.png)
depends=(libc6 libstdc++6)
if [[ $with_gui == ON ]]; then
  expected+=(usr/bin/trevik usr/share/man/man1/trevik.1.gz usr/share/applications/trevik.desktop
    usr/share/mime/packages/trevik.xml)
  for size in 16 32 48 64 128 256; do expected+=(usr/share/icons/hicolor/${size}x${size}/apps/trevik.png); done
  depends+=(libqt6widgets6 libqt6gui6 libqt6core6)
fi
python_dir=usr/lib/python3.$("$python" -c 'import sys; print(sys.version_info.minor)' 2>/dev/null)/dist-packages/trevik
if [[ $with_python == ON ]]; then
  expected+=("$python_dir/__init__.py" "$python_dir/_estimator.py")
  ls "$root/$python_dir"/_engine.*.so >/dev/null 2>&1 || fail "missing the engine module in /$python_dir"
fi
for path in "${expected[@]}"; do
  [[ -f $root/$path ]] || fail "missing /$path"
done
for path in "$root"/usr/bin/*; do
  [[ -x $path ]] || fail "${path#"$root"} is not executable"
done
# Nothing outside /usr, nothing of the build or the tests.
unexpected=$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)
[[ -z $unexpected ]] || fail "outside /usr: $unexpected"
unexpected=$(cd "$root" && find . -type f | grep -v -e '^./usr/bin/' -e '^./usr/share/' -e "^./$python_dir/" || true)
[[ -z $unexpected ]] || fail "unexpected files: $unexpected"

[[ $(dpkg-deb -f "$deb" Recommends) == *graphviz* ]] || fail "Recommends lacks graphviz (export --format svg)"
if [[ $with_python == ON ]]; then
  [[ $(dpkg-deb -f "$deb" Recommends) == *python3-sklearn* ]] || fail "Recommends lacks python3-sklearn (the Python package)"
fi
control_depends=$(dpkg-deb -f "$deb" Depends)
for package in "${depends[@]}"; do
  [[ ", $control_depends," == *", $package "* || ", $control_depends," == *", $package,"* ]] ||
    fail "Depends lacks $package: $control_depends"
done

gzip -t "$root/usr/share/man/man1/trevik-cli.1.gz" || fail "manual page not gzip"
if command -v man >/dev/null; then
  man -l "$root/usr/share/man/man1/trevik-cli.1.gz" 2>/dev/null | grep -q -- '--summary-json' ||
    fail "manual page of trevik-cli does not describe --summary-json"
fi
bash -n "$root/usr/share/bash-completion/completions/trevik-cli" || fail "completion script"
if [[ $with_gui == ON ]]; then
  grep -Eq '^Exec=trevik( |$)' "$root/usr/share/applications/trevik.desktop" || fail "desktop entry"
fi

# The packaged tool works on its own.
cp "$source_dir"/examples/iris/iris.names "$source_dir"/examples/iris/iris.data "$scratch/"
"$root/usr/bin/trevik-cli" build --quiet "$scratch/iris" || fail "packaged trevik-cli build"
[[ -f $scratch/iris.tree ]] || fail "packaged trevik-cli wrote no tree"
if [[ $with_python == ON ]]; then
  PYTHONPATH="$root/${python_dir%/trevik}" "$python" -c "
import sys, trevik
X, y = trevik.read_dataset(sys.argv[1])
print(trevik.TrevikClassifier().fit(X, y).score(X, y))" "$scratch/iris" >"$scratch/python.out" 2>&1 ||
    fail "packaged Python package: $(cat "$scratch/python.out")"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures failed"
  exit 1
fi
echo "deb package: $(basename "$deb") as expected"
