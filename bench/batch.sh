#!/usr/bin/env bash
# Whole-process figures of `tavesk batch`: rows/s on one job, two jobs and every core over a large
# generated address file (four copies of ROWS addresses), and the peak resident memory at two input
# sizes (it should not grow with the row count). Writes OUT/batch.md (a Markdown fragment that tools/bench.sh puts in its report)
# and prints it.
#   bench/batch.sh [TAVESK] [DIC] [OUT]      (ROWS=300000 by default)
# The addresses are made from the national postal-code file (prefecture + municipality + town +
# house numbers) into a temporary file under OUT; nothing derived from it is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tavesk=${1:-$root/build/src/shells/tavesk/tavesk}
dic=${2:-$root/build/PostCode.idx}
out=${3:-$root/build/bench-out}
rows=${ROWS:-300000}
shared=${TAVESK_SHARED_DATA:-$root/../shared/data}
mkdir -p "$out"
input="$out/batch-input.csv"
big="$out/batch-input-4x.csv"
trap 'rm -f "$input" "$big" "$out/batch-output.csv"' EXIT

python3 - "$shared/ken_all.zip" "$rows" "$input" <<'PY'
import csv, io, random, re, sys, zipfile
source, rows, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
with zipfile.ZipFile(source) as z:
    text = z.read(z.namelist()[0]).decode("cp932")
towns = []
for r in csv.reader(io.StringIO(text)):
    town = re.sub(r"（.*", "", r[8])
    if "以下に掲載がない場合" in town:
        town = ""
    towns.append(r[6] + r[7] + town)
rng = random.Random(7)
rng.shuffle(towns)
with open(target, "w", encoding="utf-8", newline="") as f:
    w = csv.writer(f, lineterminator="\n")
    w.writerow(["id", "address"])
    for i in range(rows):
        w.writerow([i, f"{towns[i % len(towns)]}{rng.randint(1, 5)}-{rng.randint(1, 30)}-{rng.randint(1, 20)}"])
PY
{ cat "$input"; for _ in 1 2 3; do tail -n +2 "$input"; done; } >"$big"

# Runs one batch; prints "rows/s peak-kB".
run() {
    local jobs=$1 file=$2
    /usr/bin/time -f "%M" -o "$out/batch-time.txt" "$tavesk" --dic "$dic" batch --header \
        --column address --jobs "$jobs" --no-progress --input "$file" \
        --output "$out/batch-output.csv" 2>"$out/batch-err.txt" || true
    local rate
    rate=$(grep -oE '[0-9]+ rows/s' "$out/batch-err.txt" | tail -1 | cut -d' ' -f1)
    echo "$rate $(tail -1 "$out/batch-time.txt")"
}

# The rates come from the larger file, so that opening the dictionary and meeting each run for the
# first time weigh little. The machine's speed drifts (other work, clock speed), so the job counts
# are run in turn, three rounds, and each rate is the median of its rounds, each memory the largest.
median() { printf '%s\n' "$@" | sort -n | sed -n 2p; }
largest() { printf '%s\n' "$@" | sort -n | tail -1; }
cores=$(nproc)
big_rows=$((rows * 4))
declare -a rates1 rates2 ratesn mems1 mems2 memsn
for _ in 1 2 3; do
    read -r r m < <(run 1 "$big") && rates1+=("$r") && mems1+=("$m")
    read -r r m < <(run 2 "$big") && rates2+=("$r") && mems2+=("$m")
    read -r r m < <(run "$cores" "$big") && ratesn+=("$r") && memsn+=("$m")
done
resolved=$(grep -oE '[0-9]+ resolved' "$out/batch-err.txt" | cut -d' ' -f1)
r1=$(median "${rates1[@]}") m1=$(largest "${mems1[@]}")
r2=$(median "${rates2[@]}") m2=$(largest "${mems2[@]}")
rn=$(median "${ratesn[@]}") mb=$(largest "${memsn[@]}")
read -r _ mn < <(run "$cores" "$input")

{
    echo "### tavesk batch ($big_rows generated addresses, $cores cores, load average $(cut -d' ' -f1 /proc/loadavg))"
    echo
    echo "Each rate is the median of three rounds run in turn (rows/s of each round, 1 / 2 / $cores" \
         "jobs: ${rates1[*]} / ${rates2[*]} / ${ratesn[*]})."
    echo
    echo "| jobs | rows/s | × one job | per job | peak RSS |"
    echo "|---|---|---|---|---|"
    for jr in "1 $r1 $m1" "2 $r2 $m2" "$cores $rn $mb"; do
        read -r j r m <<<"$jr"
        awk -v j="$j" -v r="$r" -v m="$m" -v one="$r1" \
            'BEGIN { printf "| %d | %d | %.2f | %.2f | %.1f MB |\n", j, r, r / one, r / one / j, m / 1024 }'
    done
    echo
    echo "Memory against the row count ($cores jobs): $rows rows ${mn} kB, $big_rows rows ${mb} kB" \
         "($resolved of $big_rows resolved)."
} | tee "$out/batch.md"
