#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: the normal build, the form page
# of `tavesk serve` driven in headless Chromium, the Python module's pytest suite (through ctest) and
# its pip install into a venv, the Debian package checked, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the thread tests under ThreadSanitizer, each fuzz target for a short
# bounded time (TAVESK_FUZZ_SECONDS, default 30), and the Windows control cross-built with
# mingw-w64 and tested under Wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"

echo "== build and test" >&2
BUILD_DIR="$root/build" "$root/tools/build.sh"
ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
echo "== the Python package installed with pip into a venv" >&2
"$root/tests/python/pip_install.sh" "$root/build"
echo "== the form page of tavesk serve in headless Chromium" >&2
"$root/tests/browser/run.sh" "$root/build"

echo "== the Debian package" >&2
"$root/tests/package/run.sh" "$root/build"

echo "== address and undefined-behaviour sanitizers" >&2
BUILD_DIR="$root/build-asan" "$root/tools/build.sh" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DTAVESK_SANITIZE=address,undefined -DTAVESK_BUILD_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure -j"$(nproc)"
echo "== thread sanitizer on the thread tests" >&2
BUILD_DIR="$root/build-tsan" "$root/tools/build.sh" -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DTAVESK_SANITIZE=thread -DTAVESK_BUILD_BENCH=OFF
TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/tavesk_unit_tests" --gtest_filter='Threads*'

echo "== fuzz targets, ${TAVESK_FUZZ_SECONDS:-30}s each" >&2
"$root/tools/fuzz.sh" "${TAVESK_FUZZ_SECONDS:-30}"

echo "== Windows control (mingw-w64 cross-builds, tests under Wine)" >&2
"$root/tools/test-windows.sh"
echo "test: all suites passed" >&2
