#!/usr/bin/env bash
# GetAddress and the cold lookup on the dictionary with offices and readings against the one built
# from KEN_ALL alone, in one run, and what the offices and readings add to the files.
#   bench/offices.sh BUILD_DIR KEN_ALL_ZIP OUT_DIR   (BUILD_DIR: a Release build with benchmarks)
# Writes OUT_DIR/offices.md.
set -euo pipefail
build=$1
kenall=$2
out=$3
tavesk="$build/src/shells/tavesk/tavesk"
both="$build/PostCode"
alone="$out/alone/PostCode"
mkdir -p "$out/alone"
"$tavesk" mkdic "$kenall" -o "$alone" >/dev/null

for name in both alone; do
    dic=$both
    [ "$name" = alone ] && dic=$alone
    (cd "$build" && TAVESK_BENCH_DICTIONARY="$dic.idx" ./bench/tavesk_bench \
        --benchmark_filter='BM_LookupGetAddress|BM_ImageOpenAndLookUpOneCode' \
        --benchmark_format=json --benchmark_out="$out/offices-$name.json" \
        --benchmark_out_format=json >/dev/null)
done
# The two cold starts alternate, so that the machine's drift falls on both alike.
hyperfine -N --warmup 20 --runs 200 --export-json "$out/offices-cold.json" \
    "$tavesk --dic $both.idx address 1000005" "$tavesk --dic $alone.idx address 1000005" >/dev/null

python3 - "$out" "$both" "$alone" <<'EOF'
import json, os, sys
out, both, alone = sys.argv[1:]
def bench(name):
    runs = json.load(open(f"{out}/offices-{name}.json"))["benchmarks"]
    return {b["name"].split("/")[0]: (b["real_time"], b["time_unit"]) for b in runs}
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
for ext in ("idx", "dat"):
    sb, sa = size(f"{both}.{ext}"), size(f"{alone}.{ext}")
    lines.append(f"| PostCode.{ext} | {sb:,} bytes | {sa:,} bytes | +{sb - sa:,} |")
open(f"{out}/offices.md", "w").write("\n".join(lines) + "\n")
EOF
