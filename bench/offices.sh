#!/usr/bin/env bash
# GetAddress and the cold lookup on the dictionary with offices and readings against the one built
# from KEN_ALL alone, in one run, and what the offices and readings add to the files.
#   bench/offices.sh BUILD_DIR KEN_ALL_ZIP OUT_DIR   (BUILD_DIR: a Release build with benchmarks)
# Writes OUT_DIR/offices.md.
set -euo pipefail
build=$(realpath "$1")
kenall=$(realpath "$2")
mkdir -p "$3"
out=$(realpath "$3")
tavesk="$build/src/shells/tavesk/tavesk"
both="$build/PostCode"
alone="$out/alone/PostCode"
mkdir -p "$out/alone"
# The same change list as the default build, so that the files differ by the offices alone.
changes=$(dirname "$0")/../data/municipality-changes.csv
"$tavesk" mkdic "$kenall" --changes "$changes" -o "$alone" >/dev/null

# Each dictionary twice, in turn, keeping the faster of the two runs of each benchmark.
for round in 1 2; do
    for name in both alone; do
        dic=$both
        [ "$name" = alone ] && dic=$alone
        (cd "$build" && TAVESK_BENCH_DICTIONARY="$dic.idx" ./bench/tavesk_bench \
            --benchmark_filter='BM_LookupGetAddress|BM_ImageOpenAndLookUpOneCode' \
            --benchmark_format=json --benchmark_out="$out/offices-$name-$round.json" \
            --benchmark_out_format=json >/dev/null)
    done
done
# The two cold starts alternate, so that the machine's drift falls on both alike.
hyperfine -N --warmup 20 --runs 200 --export-json "$out/offices-cold.json" \
    "$tavesk --dic $both.idx address 1000005" "$tavesk --dic $alone.idx address 1000005" >/dev/null

# Instructions of one cold lookup, which the machine's load does not change.
for name in both alone; do
    dic=$both
    [ "$name" = alone ] && dic=$alone
    if command -v valgrind >/dev/null; then
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$tavesk" --dic "$dic.idx" \
            address 1000005 2>&1 >/dev/null | sed -n 's/.*Collected : //p' >"$out/offices-ir-$name.txt"
    fi
done

python3 - "$out" "$both" "$alone" <<'EOF'
import json, os, sys
out, both, alone = sys.argv[1:]
def bench(name):
    best = {}
    for round in (1, 2):
        for b in json.load(open(f"{out}/offices-{name}-{round}.json"))["benchmarks"]:
            key = b["name"].split("/")[0]
            if key not in best or b["real_time"] < best[key][0]:
                best[key] = (b["real_time"], b["time_unit"])
    return best
b, a = bench("both"), bench("alone")
cold = json.load(open(f"{out}/offices-cold.json"))["results"]
size = lambda p: os.path.getsize(p)
lines = ["## Offices and readings against KEN_ALL alone", "",
         f"Load average at the start: {os.getloadavg()[0]:.2f}.", "",
         "| what | with offices and readings | KEN_ALL alone | ratio |", "|---|---|---|---|"]
for name in sorted(b):
    (tb, unit), (ta, _) = b[name], a.get(name, (float("nan"), ""))
    lines.append(f"| `{name}` | {tb:.3g} {unit} | {ta:.3g} {unit} | {tb / ta:.2f} |")
cb, ca = cold[0]["mean"] * 1e3, cold[1]["mean"] * 1e3
lines.append(f"| cold `tavesk address 1000005` | {cb:.2f} ms | {ca:.2f} ms | {cb / ca:.2f} |")
ir = [open(f"{out}/offices-ir-{n}.txt").read().strip() or "0" for n in ("both", "alone")
      if os.path.exists(f"{out}/offices-ir-{n}.txt")]
if len(ir) == 2:
    ib, ia = int(ir[0]), int(ir[1])
    lines.append(f"| instructions of that cold lookup | {ib:,} | {ia:,} | {ib / ia:.3f} |")
for ext in ("idx", "dat"):
    sb, sa = size(f"{both}.{ext}"), size(f"{alone}.{ext}")
    lines.append(f"| PostCode.{ext} | {sb:,} bytes | {sa:,} bytes | +{sb - sa:,} |")
open(f"{out}/offices.md", "w").write("\n".join(lines) + "\n")
EOF
