#!/usr/bin/env bash
# What the safe output and the encoding detection of `tavesk batch` cost, measured in one run as
# ratios: the same ROWS generated addresses (UTF-8) resolved to standard output with the encoding
# and delimiter given (nothing detected, no temporary file), with both detected, to --output (a
# temporary file beside it, synced and renamed into place), and from the same rows in CP932 (read
# and written back in CP932); and ROWS postal codes through --codes. Writes OUT/batch-output.md
# and prints it.
#   bench/batch_output.sh [TAVESK] [DIC] [OUT]      (ROWS=500000 by default)
# The addresses and codes are made from the national postal-code file into temporary files under
# OUT; nothing derived from it is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tavesk=${1:-$root/build/src/shells/tavesk/tavesk}
dic=${2:-$root/build/PostCode.idx}
out=${3:-$root/build/bench-out}
rows=${ROWS:-500000}
shared=${TAVESK_SHARED_DATA:-$root/../shared/data}
mkdir -p "$out"
utf8="$out/batch-output-utf8.csv"
sjis="$out/batch-output-cp932.csv"
codes="$out/batch-output-codes.csv"
result="$out/batch-output-result.csv"
trap 'rm -f "$utf8" "$sjis" "$codes" "$result" "$out/batch-output.json"' EXIT

python3 - "$shared/ken_all.zip" "$rows" "$utf8" "$codes" <<'PY'
import csv, io, random, re, sys, zipfile
source, rows, addresses, codes = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with zipfile.ZipFile(source) as z:
    text = z.read(z.namelist()[0]).decode("cp932")
records = list(csv.reader(io.StringIO(text)))
rng = random.Random(11)
rng.shuffle(records)
with open(addresses, "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["id", "address"])
    for i in range(rows):
        r = records[i % len(records)]
        town = "" if "以下に掲載がない場合" in r[8] else re.sub(r"（.*", "", r[8])
        w.writerow([i, f"{r[6]}{r[7]}{town}{rng.randint(1, 5)}-{rng.randint(1, 30)}"])
with open(codes, "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["id", "code"])
    for i in range(rows):
        w.writerow([i, records[i % len(records)][2]])
PY
iconv -f utf-8 -t cp932 "$utf8" >"$sjis"

base="$tavesk --dic $dic batch --no-progress --header"
hyperfine -N --warmup 1 --runs 5 --export-json "$out/batch-output.json" \
    -n given "$base --column address --encoding utf-8 --delimiter comma --input $utf8" \
    -n detected "$base --column address --input $utf8" \
    -n output "$base --column address --input $utf8 --output $result" \
    -n cp932 "$base --column address --input $sjis --output $result" \
    -n codes "$base --codes --column code --input $codes --output $result" >/dev/null

python3 - "$out/batch-output.json" "$rows" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)" <<'PY' |
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
rows, cores, load = int(sys.argv[2]), sys.argv[3], sys.argv[4]
given = results["given"]["median"]
print(f"### tavesk batch: the output and the detection ({rows} rows, {cores} cores, "
      f"load average {load})")
print()
print("Whole runs, median of 5, in one hyperfine run.")
print()
print("| run | median s | rows/s | × given |")
print("|---|---|---|---|")
for name, what in [("given", "UTF-8 to stdout, --encoding and --delimiter given"),
                   ("detected", "the same, both told from the bytes"),
                   ("output", "detected, to --output (temporary file, fsync, rename)"),
                   ("cp932", "the rows in CP932, read and written in CP932, to --output"),
                   ("codes", "as many postal codes through --codes, to --output")]:
    m = results[name]["median"]
    print(f"| {what} | {m:.2f} | {rows / m:.0f} | {m / given:.2f} |")
PY
    tee "$out/batch-output.md"
