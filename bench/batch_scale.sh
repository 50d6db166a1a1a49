#!/usr/bin/env bash
# Whole-process figures of `tavesk batch` on a large file, read by position by its workers: rows/s
# on one job and on JOBS (default: every core), CP932 in and out and --kana against the plain UTF-8
# run, and the peak resident set; with HUNDRED=1 also a run of twenty copies (100 million rows at the
# default ROWS) written in full to a file. Writes OUT/batch-scale.md and prints it.
#   bench/batch_scale.sh [TAVESK] [DIC] [OUT]      (ROWS=5000000 by default)
# The addresses are written from the national postal-code file (prefecture, municipality, town and
# house numbers in four written forms) into temporary files under OUT, removed at the end. Other
# work on the machine moves every time: compare the ratios of one run, and read the load average.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tavesk=${1:-$root/build/src/shells/tavesk/tavesk}
dic=${2:-$root/build/PostCode.idx}
out=${3:-$root/build/bench-out}
rows=${ROWS:-5000000}
jobs=${JOBS:-$(nproc)}
shared=${TAVESK_SHARED_DATA:-$root/../shared/data}
mkdir -p "$out"
utf8="$out/scale-utf8.csv" cp932="$out/scale-cp932.csv" big="$out/scale-20x.csv"
result="$out/scale-output.csv"
trap 'rm -f "$utf8" "$cp932" "$big" "$result"' EXIT

python3 - "$shared/ken_all.zip" "$rows" "$utf8" "$cp932" <<'PY'
import csv, io, random, re, sys, zipfile
source, rows, utf8, cp932 = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
with zipfile.ZipFile(source) as z:
    text = z.read(z.namelist()[0]).decode("cp932")
towns = []
for r in csv.reader(io.StringIO(text)):
    town = re.sub(r"（.*", "", r[8])
    towns.append(r[6] + r[7] + ("" if "以下に掲載がない場合" in town else town))
rng = random.Random(11)
rng.shuffle(towns)
with open(utf8, "w", encoding="utf-8", newline="") as f, open(cp932, "wb") as g:
    f.write("id,address\n")
    g.write(b"id,address\n")
    lines = []
    for i in range(rows):
        t, k = towns[i % len(towns)], i % 4
        if k == 0:
            a = f"{t}{rng.randint(1, 5)}-{rng.randint(1, 30)}-{rng.randint(1, 20)}"
        elif k == 1:
            a = f"{t}{rng.randint(1, 5)}丁目{rng.randint(1, 30)}番{rng.randint(1, 20)}号"
        elif k == 2:
            a = f"{t}{rng.randint(1, 999)}番地"
        else:
            a = (f"〒{rng.randint(100, 999)}-{rng.randint(0, 9999):04d} {t}"
                 f"{rng.randint(1, 5)}-{rng.randint(1, 30)} {rng.choice(['', 'サンハイツ101', '第2ビル3F'])}")
        lines.append(f"{i},{a}\n")
        if len(lines) == 100000 or i == rows - 1:
            block = "".join(lines)
            f.write(block)
            g.write(block.encode("cp932", errors="replace"))
            lines = []
PY

# One run to a file: "seconds user-seconds peak-kB rows/s".
run() {
    local jobs=$1 file=$2
    shift 2
    /usr/bin/time -f "%e %U %M" -o "$out/scale-time.txt" "$tavesk" --dic "$dic" batch --header \
        --column address --jobs "$jobs" --no-progress --input "$file" --output "$result" "$@" \
        2>"$out/scale-err.txt" || true
    echo "$(tail -1 "$out/scale-time.txt") $(grep -oE '[0-9]+ rows/s' "$out/scale-err.txt" | cut -d' ' -f1)"
}
row() {
    local what=$1
    shift
    local load
    load=$(cut -d' ' -f1 /proc/loadavg)
    read -r s u m r < <(run "$@")
    echo "| $what | $s s | $u s | $r | $((m / 1024)) MB | $load |"
}

{
    echo "### tavesk batch on a file of $rows generated addresses ($(nproc) cores)"
    echo
    echo "| run | wall | user CPU | rows/s | peak RSS | load before |"
    echo "|---|---|---|---|---|---|"
    row "1 job, UTF-8" 1 "$utf8"
    row "$jobs jobs, UTF-8" "$jobs" "$utf8"
    row "$jobs jobs, CP932 in and out" "$jobs" "$cp932"
    row "$jobs jobs, UTF-8 --kana" "$jobs" "$utf8" --kana
    row "1 job, CP932 in and out" 1 "$cp932"
    row "1 job, UTF-8 --kana" 1 "$utf8" --kana
    row "$jobs jobs, UTF-8 (again)" "$jobs" "$utf8"
    if [ "${HUNDRED:-0}" = 1 ]; then
        { cat "$utf8"; for _ in $(seq 19); do tail -n +2 "$utf8"; done; } >"$big"
        rm -f "$cp932"
        row "$jobs jobs, 20 copies ($((rows * 20)) rows) written in full to a file" "$jobs" "$big"
    fi
} | tee "$out/batch-scale.md"
