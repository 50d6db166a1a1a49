#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the default dictionary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
cd "$root/build"
./src/shells/tavesk/tavesk --dic "$root/build/PostCode.idx" info
