#!/usr/bin/env bash
# Load run of `tavesk serve` on loopback with wrk: requests per second and p50/p99 latency of
# /v1/address and /v1/resolve at 64 connections, the error count, and the server's resident set
# after each run (address, resolve, address again: a flat resident set stays put). Bounded: DURATION seconds (default 10) a run. Writes OUT/serve.md.
#   bench/serve.sh TAVESK DICTIONARY OUT [DURATION]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tavesk=$1
dic=$2
out=$3
duration=${4:-10}
connections=64
threads=64
mkdir -p "$out"
command -v wrk >/dev/null || {
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq wrk >/dev/null
}

# Every postal code of the dictionary in its order, and an address for every fifth one: its
# GetAddress answer without the note, with a house number.
"$tavesk" --dic "$dic" info >/dev/null
python3 - "$tavesk" "$dic" "$out" <<'PY'
import subprocess, sys, urllib.parse
tavesk, dic, out = sys.argv[1:4]
codes = [l.strip() for l in open(f"{out}/codes.txt") if l.strip()]
with open(f"{out}/serve-address.paths", "w") as f:
    for code in codes:
        f.write(f"/v1/address/{code}\n")
picked = codes[::5]
answers = subprocess.run([tavesk, "--dic", dic, "address", *picked], capture_output=True,
                         text=True).stdout.splitlines()
with open(f"{out}/serve-resolve.paths", "w") as f:
    for answer in answers:
        if answer.startswith("ERROR:"):
            continue
        address = answer.split("（")[0] + "1-2-3"
        f.write("/v1/resolve?address=" + urllib.parse.quote(address) + "\n")
PY

"$tavesk" --dic "$dic" serve --listen 127.0.0.1:0 --threads "$threads" >"$out/serve.out" 2>"$out/serve.err" &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 200); do grep -q 'serving http' "$out/serve.out" && break; sleep 0.05; done
url=$(grep -o 'http://[0-9.]*:[0-9]*' "$out/serve.out")
rss() { awk '/VmRSS/ {print $2}' "/proc/$server/status"; }

# Warm every worker's control and the page cache, then measure.
WRK_PATHS="$out/serve-address.paths" wrk -t4 -c$connections -d2s -s "$here/serve/paths.lua" "$url" >/dev/null
rss_start=$(rss)
WRK_PATHS="$out/serve-address.paths" wrk -t4 -c$connections -d"${duration}s" --latency \
    -s "$here/serve/paths.lua" "$url" >"$out/wrk-address.txt"
rss_between=$(rss)
WRK_PATHS="$out/serve-resolve.paths" wrk -t4 -c$connections -d"${duration}s" --latency \
    -s "$here/serve/paths.lua" "$url" >"$out/wrk-resolve.txt"
rss_resolve=$(rss)
WRK_PATHS="$out/serve-address.paths" wrk -t4 -c$connections -d"${duration}s" --latency \
    -s "$here/serve/paths.lua" "$url" >"$out/wrk-address-again.txt"
rss_end=$(rss)
kill -TERM $server
wait $server
trap - EXIT

python3 - "$out" "$rss_start" "$rss_between" "$rss_resolve" "$rss_end" "$connections" "$threads" \
    "$duration" <<'PY' >"$out/serve.md"
import os, re, sys
out, rss0, rss1, rss2, rss3, connections, threads, duration = sys.argv[1:9]
def figures(name):
    text = open(f"{out}/wrk-{name}.txt").read()
    rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
    lat = dict(re.findall(r"^\s+(50|99)%\s+(\S+)", text, re.M))
    total = int(re.search(r"(\d+) requests in", text).group(1))
    errors = 0
    m = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
    if m: errors += sum(int(x) for x in m.groups())
    m = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
    if m: errors += int(m.group(1))
    return rate, lat["50"], lat["99"], total, errors
print(f"### tavesk serve under wrk ({connections} connections, {threads} worker threads, "
      f"{duration} s a run, {os.cpu_count()} cores shared with wrk)\n")
print("| endpoint | requests/s | p50 | p99 | requests | errors |")
print("|---|---|---|---|---|---|")
for name, label in (("address", "`GET /v1/address/{code}`, every code in order"),
                    ("resolve", "`GET /v1/resolve?address=`, every fifth code's address + 1-2-3"),
                    ("address-again", "`GET /v1/address/{code}` again")):
    rate, p50, p99, total, errors = figures(name)
    print(f"| {label} | {rate:,.0f} | {p50} | {p99} | {total:,} | {errors} |")
print(f"\nServer resident set: {int(rss0):,} kB after warming, then after each run "
      f"{int(rss1):,} / {int(rss2):,} / {int(rss3):,} kB.")
PY
cat "$out/serve.md"
