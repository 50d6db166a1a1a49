#!/usr/bin/env bash
# The browser test of the address form: installs puppeteer-core from the committed lock file into
# BUILD/browser, builds a small dictionary from the real records of KEN_ALL.CSV and JIGYOSYO.CSV
# here, starts
# `tavesk serve` on a free loopback port, drives the page in headless Chromium (and a shop's page
# on a second loopback origin that includes /v1/autofill.js), saves BUILD/browser/form.png, and stops the server with SIGTERM (which must exit 0).
#   tests/browser/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
build=$(cd "$build" && pwd)
work="$build/browser"
tavesk="$build/src/shells/tavesk/tavesk"
mkdir -p "$work"
if ! command -v npm >/dev/null; then  # Debian's npm brings its nodejs
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm >/dev/null
fi
if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
    cp "$here/package.json" "$here/package-lock.json" "$work/"
    (cd "$work" && npm ci --no-audit --no-fund --silent)
fi
# Both files: a dictionary with offices keeps the readings too.
"$tavesk" mkdic "$here/KEN_ALL.CSV" "$here/JIGYOSYO.CSV" -o "$work/PostCode" >/dev/null
# The second origin: a shop's page on another loopback port, which the server lets call it.
shop_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$tavesk" --dic "$work/PostCode.idx" serve --listen 127.0.0.1:0 --threads 4 \
    --cors "http://127.0.0.1:$shop_port" >"$work/serve.out" 2>"$work/serve.err" &
server=$!
stop() { kill "$server" 2>/dev/null || true; }
trap stop EXIT
for _ in $(seq 100); do
    grep -q 'serving http' "$work/serve.out" 2>/dev/null && break
    sleep 0.05
done
url=$(grep -o 'http://[0-9.]*:[0-9]*/' "$work/serve.out")
status=0
NODE_PATH="$work/node_modules" timeout 120 node "$here/form_test.cjs" "$url" "$work/form.png" "$shop_port" || status=1
kill -TERM "$server"
wait "$server" || { echo "browser: tavesk serve did not exit 0 on SIGTERM" >&2; status=1; }
trap - EXIT
echo "browser: screenshot in $work/form.png" >&2
exit "$status"
