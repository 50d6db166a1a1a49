#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ and runs each for SECONDS (default 30) on its seed
# corpus, with new inputs kept in build-fuzz/corpus/. Fails when a target finds a crash.
#   tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build="$root/build-fuzz"
BUILD_DIR="$build" "$root/tools/build.sh" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTAVESK_FUZZ=ON -DTAVESK_BUILD_TESTS=OFF -DTAVESK_BUILD_BENCH=OFF
targets=("$@")
if ((${#targets[@]} == 0)); then
    for source in "$root"/tests/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
for target in "${targets[@]}"; do
    name=${target#fuzz_}
    seeds="$root/tests/fuzz/corpus/$name"
    work="$build/corpus/$name"
    mkdir -p "$work" "$build/artifacts"
    echo "== fuzz $name for ${seconds}s" >&2
    (cd "$build" && "./tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
        "$work" "$seeds" 2>&1 | grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY)' || true)
    if compgen -G "$build/artifacts/$name-*" >/dev/null; then
        echo "fuzz: $name found a failure: $(ls "$build/artifacts/$name-"*)" >&2
        exit 1
    fi
done
