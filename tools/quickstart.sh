#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on the default dictionary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
cd "$root/build"
head -n 2 "$root/build/PostCode.source.txt"
./src/shells/tavesk/tavesk --dic "$root/build/PostCode.idx" info
./src/shells/tavesk/tavesk --dic "$root/build/PostCode.idx" address 1000005
