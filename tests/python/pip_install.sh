#!/usr/bin/env bash
# Installs the package with pip from python/ into a fresh venv that sees Debian's packages, and
# checks that it imports and answers from there (outside the source tree). Usage: pip_install.sh
# BUILD_DIR (the venv goes there; the build's dictionary answers).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
venv=$build/python-venv
rm -rf "$venv"
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv/bin/pip" install --quiet --no-build-isolation --no-index "$root/python"
cd "$build"
TAVESK_DIC=$build/PostCode.idx "$venv/bin/python" - <<'PY'
import tavesk, tavesk.pandas
assert "python-venv" in tavesk.__file__, tavesk.__file__
assert tavesk.Dictionary().address("1000001"), "no answer"
print("pip install: tavesk imports from", tavesk.__file__)
PY
