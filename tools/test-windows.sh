#!/usr/bin/env bash
# Cross-builds TAVESK.OCX for x86_64 and i686 with mingw-w64, checks both modules' exports and
# imports, and tests both under Wine in one fresh 64-bit prefix inside the build tree: for each, the
# test container (before registration, registered, and after unregistration), the JScript and
# VBScript hosts, registration twice and unregistration twice; then both registered side by side,
# each still working after the other is unregistered.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build64=${BUILD_DIR_WIN64:-$root/build-win64}
build32=${BUILD_DIR_WIN32:-$root/build-win32}

# Under xvfb-run, with the Wine environment already set: the Wine steps themselves, in one 64-bit
# prefix that runs both builds (each with its own regsvr32, reg and cscript, registered in its own
# registry view).
if [[ ${1:-} == --wine-steps ]]; then
    results=$build64/wine-results
    rm -rf "$results"
    trap 'wineserver -k || true' EXIT

    step() { echo "-- $*" >&2; }
    # Wine's programs write CRLF; a hung dialog would stop the run, so every step has a time limit.
    run() { timeout 120 wine64 "$@" | tr -d '\r'; return "${PIPESTATUS[0]}"; }
    # Runs a program of the bitness in use: the 64-bit loader with the system folder's programs,
    # or the 32-bit loader with those of SysWOW64.
    run_bits() {
        local program=$1
        shift
        if ((bits == 64)); then
            run "$program" "$@"
        else
            [[ $program == *.exe ]] || program="C:\\windows\\syswow64\\$program.exe"
            timeout 120 wine "$program" "$@" | tr -d '\r'
            return "${PIPESTATUS[0]}"
        fi
    }
    use_build() {
        bits=$1
        if ((bits == 64)); then build=$build64; else build=$build32; fi
        ocx=$build/src/shells/com/TAVESK.OCX
        tests=$build/tests/com/tavesk_com_tests.exe
        out=$results/win$bits
        mkdir -p "$out/fixture"
    }
    # Everything the control writes to the registry view of the bitness in use, as one listing.
    registry() {
        local key
        for key in 'CLSID\{28559584-1CA6-448A-85E2-FD0664F53030}' 'CLSID\{C3A33F52-BADE-45C1-90CD-7CEF0B1CF652}' \
            'TAVESK.TaveskCtrl.1' 'TAVESK.TaveskPropPage.1' 'TypeLib\{E706E82B-915F-4D6A-8B64-66667776E298}' \
            'Interface\{573EB2DC-DEFA-4307-9109-FDDFC7C3CD38}' 'Interface\{34ECC27F-27B0-4B5B-AE15-661D2C6A8687}'; do
            echo "[$key]"
            run reg query "HKCR\\$key" /s "/reg:$bits" 2>/dev/null || echo "(none)"
        done
    }
    # A script host's whole output must be the expected text, DONE last (cscript exits 0 even when
    # the script fails).
    script() {
        local name=$1
        step "cscript $name ($bits-bit)"
        run_bits cscript //nologo "$(run winepath -w "$root/tests/com/scripts/$name")" \
            "$(run winepath -w "$out/fixture")" >"$out/$name.out" 2>&1 || true
        if ! diff -u "$root/tests/com/scripts/$name.expected" "$out/$name.out"; then
            echo "test-windows: $name ($bits-bit) gave other output than expected" >&2
            exit 1
        fi
    }
    # The UTF-16 results file of the VBScript host, compared as UTF-8.
    script_results() {
        iconv -f UTF-16 -t UTF-8 "$out/fixture/vbs-results.txt" | tr -d '\r' >"$out/vbs-results.txt"
        if ! diff -u "$root/tests/com/scripts/tavesk.vbs.results" "$out/vbs-results.txt"; then
            echo "test-windows: tavesk.vbs ($bits-bit) wrote other results than expected" >&2
            exit 1
        fi
    }
    container() {
        step "test container ($bits-bit), $*"
        run_bits "$tests" "$@"
    }
    register() { run_bits regsvr32 /s "$ocx"; }
    unregister() { run_bits regsvr32 /s /u "$ocx"; }
    # One build on its own: the container before registration, registration twice with the same
    # entries, the container and both script hosts, unregistration twice, the container after.
    alone() {
        use_build "$1"
        container unregistered
        step "regsvr32 ($bits-bit), twice"
        register
        registry >"$out/registry-1.txt"
        register
        registry >"$out/registry-2.txt"
        diff -u "$out/registry-1.txt" "$out/registry-2.txt"
        container registered
        run_bits "$tests" fixture "$(run winepath -w "$out/fixture")"
        { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$root/tests/com/scripts/inputs.txt"; } >"$out/fixture/inputs.txt"
        script tavesk.js
        script tavesk.vbs
        script_results
        step "regsvr32 /u ($bits-bit), twice"
        unregister
        unregister
        container unregistered
    }
    # Both builds registered at once: each works, and unregistering one leaves the other's
    # registration as it was when registered alone.
    side_by_side() {
        local first second
        step "both registered"
        for first in 64 32; do
            use_build "$first"
            register
        done
        for first in 64 32; do
            use_build "$first"
            script tavesk.js
        done
        for first in 32 64; do
            second=$((96 - first))
            step "$first-bit unregistered, $second-bit still registered"
            use_build "$first"
            unregister
            use_build "$second"
            registry >"$out/registry-after.txt"
            diff -u "$out/registry-1.txt" "$out/registry-after.txt"
            container registered
            script tavesk.js
            use_build "$first"
            register
        done
        for first in 32 64; do
            use_build "$first"
            unregister
        done
        for first in 32 64; do
            use_build "$first"
            container unregistered
        done
    }

    step "prefix"
    run wineboot -i >/dev/null 2>&1
    alone 64
    alone 32
    side_by_side
    echo "test-windows: Wine steps passed" >&2
    exit 0
fi

"$root/tools/setup.sh"
# Wine takes code page 932 as the ANSI code page only under a Japanese locale.
if ! locale -a 2>/dev/null | grep -qx 'ja_JP.utf8'; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

echo "== Windows cross-builds (x86_64, i686)" >&2
BUILD_DIR=$build64 "$root/tools/build.sh" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"
BUILD_DIR=$build32 "$root/tools/build.sh" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"

# Both modules export exactly the four entry points, undecorated, and need no DLL beyond Windows'.
check_module() {
    local objdump=$1 module=$2 exports imports
    exports=$("$objdump" -p "$module" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk 'NR > 1 && NF { print $NF }' | sort | tr '\n' ' ')
    if [[ $exports != "DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer " ]]; then
        echo "test-windows: $module exports [$exports]" >&2
        exit 1
    fi
    imports=$("$objdump" -p "$module" | awk '/DLL Name:/ { print tolower($3) }' | sort | tr '\n' ' ')
    if [[ $imports != "advapi32.dll comdlg32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll user32.dll " ]]; then
        echo "test-windows: $module imports [$imports]" >&2
        exit 1
    fi
}
check_module x86_64-w64-mingw32-objdump "$build64/src/shells/com/TAVESK.OCX"
check_module i686-w64-mingw32-objdump "$build32/src/shells/com/TAVESK.OCX"

echo "== TAVESK.OCX under Wine" >&2
export PATH=/usr/lib/wine:$PATH
export WINEPREFIX=$build64/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=ja_JP.UTF-8
export BUILD_DIR_WIN64=$build64 BUILD_DIR_WIN32=$build32
rm -rf "$WINEPREFIX"
xvfb-run -a "$root/tools/test-windows.sh" --wine-steps
echo "test-windows: all passed" >&2
