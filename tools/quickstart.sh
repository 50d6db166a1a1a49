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
# The sample dictionary answers for its own few municipalities only: say so, and how to get more.
if grep -q "^kind: the hand-written sample" "$root/build/PostCode.source.txt"; then
    echo
    echo "This dictionary is the hand-written sample (15 municipalities), not Japan Post's national"
    echo "file, so most codes and addresses are not in it. For the national one, put ken_all.zip"
    echo "(and jigyosyo.zip) from Japan Post's download page in $root/data/ and run this again."
fi
