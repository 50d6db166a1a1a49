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
# Free-text addresses to postal code, split address and customer barcode.
./src/shells/tavesk/tavesk --dic "$root/build/PostCode.idx" resolve \
    "東京都千代田区丸の内２－７－２" "札幌市中央区大通東3丁目" "東京都新宿区西新宿小田急第一生命ビル1階"
