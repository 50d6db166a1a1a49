#!/usr/bin/env bash
# The autofill script and its static data: the script's size, the exported data files' sizes
# (total, largest, mean; gzip'd and not), and the time from the seventh digit to the filled form in
# headless Chromium against `tavesk serve` on loopback and against the exported files on a plain
# static file server. Writes OUT/autofill.md.
#   bench/autofill.sh TAVESK DICTIONARY OUT [COUNT]   (COUNT codes typed a page, default 300)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
tavesk=$1
dic=$2
out=$3
count=${4:-300}
mkdir -p "$out"
work="$out/autofill"
rm -rf "$work" && mkdir -p "$work/site"
# puppeteer-core from the browser test's lock file.
modules="$out/browser"
mkdir -p "$modules"
if ! cmp -s "$root/tests/browser/package-lock.json" "$modules/package-lock.json" || [ ! -d "$modules/node_modules" ]; then
    cp "$root/tests/browser/package.json" "$root/tests/browser/package-lock.json" "$modules/"
    (cd "$modules" && npm ci --no-audit --no-fund --silent)
fi
"$tavesk" --dic "$dic" export autofill "$work/site/tavesk" >"$work/export.txt"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
shop_port=$(free_port)
site_port=$(free_port)
NODE_PATH="$modules/node_modules" node -e '
  const { PAGE } = require(process.argv[1]);
  require("fs").writeFileSync(process.argv[2], PAGE("tavesk/autofill.js"));' \
    "$here/autofill/latency.cjs" "$work/site/shop.html"
python3 -m http.server --bind 127.0.0.1 --directory "$work/site" "$site_port" >"$work/site.log" 2>&1 &
site=$!
"$tavesk" --dic "$dic" serve --listen 127.0.0.1:0 --threads 4 --cors "http://127.0.0.1:$shop_port" \
    >"$work/serve.out" 2>"$work/serve.err" &
server=$!
trap 'kill $server $site 2>/dev/null || true' EXIT
for _ in $(seq 200); do grep -q 'serving http' "$work/serve.out" && break; sleep 0.05; done
for _ in $(seq 200); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $site_port), 1)" 2>/dev/null && break
    sleep 0.05
done
url=$(grep -o 'http://[0-9.]*:[0-9]*/' "$work/serve.out")
NODE_PATH="$modules/node_modules" timeout 600 node "$here/autofill/latency.cjs" "$url" "$shop_port" \
    "http://127.0.0.1:$site_port/" "$work/site/tavesk" "$count" >"$work/latency.json"
kill -TERM $server $site
wait $server || true
trap - EXIT

python3 - "$work/site/tavesk" "$work/latency.json" <<'PY' >"$out/autofill.md"
import glob, gzip, json, os, sys
folder, latency = sys.argv[1:3]
def sizes(path):
    data = open(path, "rb").read()
    return len(data), len(gzip.compress(data, 9))
script = sizes(f"{folder}/autofill.js")
files = sorted(glob.glob(f"{folder}/[0-9][0-9][0-9].json"))
each = [(os.path.basename(f), *sizes(f)) for f in files]
raw = [r for _, r, _ in each]
gz = [g for _, _, g in each]
largest = max(each, key=lambda e: e[1])
kb = lambda n: f"{n / 1024:,.1f} KB"
print("### The autofill script and its static data\n")
print("| what | size | gzip'd | target |")
print("|---|---|---|---|")
print(f"| autofill.js | {kb(script[0])} | {kb(script[1])} | ≤ 8 KB |")
print(f"| data files, {len(each)} of them | {kb(sum(raw))} | {kb(sum(gz))} | — |")
print(f"| the largest ({largest[0]}) | {kb(largest[1])} | {kb(largest[2])} | — |")
print(f"| mean | {kb(sum(raw) / len(raw))} | {kb(sum(gz) / len(gz))} | ≤ 30 KB gzip'd |")
print()
times = json.load(open(latency))
print("| seventh digit to filled form (headless Chromium, loopback) | codes | p50 | p95 | max | not found | target |")
print("|---|---|---|---|---|---|---|")
for name, label in (("service", "`tavesk serve`, /v1/address"), ("static", "static files, python3 -m http.server")):
    t = times[name]
    print(f"| {label} | {t['n']} | {t['p50']:.1f} ms | {t['p95']:.1f} ms | {t['max']:.1f} ms | {t['missed']} | ≤ 50 ms |")
PY
cat "$out/autofill.md"
