#!/usr/bin/env bash
# The browser test of the address form and the autofill script: installs puppeteer-core from the
# committed lock file into BUILD/browser, builds a small dictionary from the real records of
# KEN_ALL.CSV and JIGYOSYO.CSV here, and drives headless Chromium: first a static site (a plain
# static file server on loopback with the files of `tavesk export autofill`, no service running),
# then `tavesk serve` on a free loopback port with its form page and shops' pages on a second
# loopback origin that include /v1/autofill.js. Screenshots go to BUILD/browser/*.png; the server
# is stopped with SIGTERM (which must exit 0).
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
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
status=0
# The static site: the exported files and a shop's page, served as plain files.
site="$work/site"
rm -rf "$site" && mkdir -p "$site"
"$tavesk" --dic "$work/PostCode.idx" export autofill "$site/tavesk" >/dev/null
site_port=$(free_port)
python3 -m http.server --bind 127.0.0.1 --directory "$site" "$site_port" >"$work/site.log" 2>&1 &
site_server=$!
trap 'kill "$site_server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $site_port), 1)" 2>/dev/null && break
    sleep 0.05
done
NODE_PATH="$work/node_modules" timeout 120 node "$here/static_test.cjs" "$site" "http://127.0.0.1:$site_port/" "$work" || status=1
kill "$site_server"
wait "$site_server" 2>/dev/null || true
trap - EXIT
# The second origin: a shop's page on another loopback port, which the server lets call it.
shop_port=$(free_port)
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
NODE_PATH="$work/node_modules" timeout 120 node "$here/form_test.cjs" "$url" "$work/form.png" "$shop_port" || status=1
kill -TERM "$server"
wait "$server" || { echo "browser: tavesk serve did not exit 0 on SIGTERM" >&2; status=1; }
trap - EXIT
echo "browser: screenshots in $work/*.png" >&2
exit "$status"
