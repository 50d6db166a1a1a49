#!/usr/bin/env bash
# Cross-builds TAVESK.OCX for x86_64 and i686 with mingw-w64, checks both modules' exports and
# imports, and tests both under Wine in one fresh 64-bit prefix inside the build tree: for each, the
# test container (before registration, registered, and after unregistration), the JScript and
# VBScript hosts, registration twice and unregistration twice; then both registered side by side,
# each still working after the other is unregistered; then each bitness's installer package
# (tavesk-x64.msi, tavesk-x86.msi, built with wixl from the host build's registry generator and
# default dictionary): an upgrade over the same package built as an older version, the registry
# entries equal to regsvr32's, a script host on the installed dictionary, a clean uninstallation.
# Every Wine step has a time limit, so that a hung dialog fails the run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build64=${BUILD_DIR_WIN64:-$root/build-win64}
build32=${BUILD_DIR_WIN32:-$root/build-win32}
host=${BUILD_DIR_HOST:-$root/build}

# Under xvfb-run, with the Wine environment already set: the Wine steps themselves, in one 64-bit
# prefix that runs both builds (each with its own regsvr32, reg and cscript, registered in its own
# registry view).
if [[ ${1:-} == --wine-steps ]]; then
    results=$build64/wine-results
    rm -rf "$results"
    trap 'wineserver -k || true' EXIT
    # Name the step that failed: most of them print nothing of their own.
    set -E
    trap 'echo "test-windows: failed (status $?) at line $LINENO: $BASH_COMMAND" >&2' ERR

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
        if ((bits == 64)); then
            build=$build64 arch=x64 folder='C:\Program Files\Tavesk'
        else
            build=$build32 arch=x86 folder='C:\Program Files (x86)\Tavesk'
        fi
        ocx=$build/src/shells/com/TAVESK.OCX
        tests=$build/tests/com/tavesk_com_tests.exe
        out=$results/win$bits
        mkdir -p "$out/fixture"
    }
    # Everything of the control in the registry as a program of the bitness in use sees it (its own
    # registry view and the keys both bitnesses share), as one listing.
    registry() {
        local key
        for key in 'CLSID\{28559584-1CA6-448A-85E2-FD0664F53030}' 'CLSID\{C3A33F52-BADE-45C1-90CD-7CEF0B1CF652}' \
            'TAVESK.TaveskCtrl.1' 'TAVESK.TaveskPropPage.1' 'TypeLib\{E706E82B-915F-4D6A-8B64-66667776E298}' \
            'Interface\{573EB2DC-DEFA-4307-9109-FDDFC7C3CD38}' 'Interface\{34ECC27F-27B0-4B5B-AE15-661D2C6A8687}'; do
            echo "[$key]"
            run_bits reg query "HKCR\\$key" /s 2>/dev/null || echo "(none)"
        done
    }
    # A script host's whole output must be the expected text, DONE last (cscript exits 0 even when
    # the script fails).
    script() {
        local name=$1 argument=${2:-$(run winepath -w "$out/fixture")}
        step "cscript $name ($bits-bit)"
        run_bits cscript //nologo "$(run winepath -w "$root/tests/com/scripts/$name")" \
            "$argument" >"$out/$name.out" 2>&1 || true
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
    # Under Wine a registration right after a script host has failed now and then (after the
    # other bitness's, and after an uninstallation that followed one), silently, and passed when
    # run again: one retry, reported, keeps that from failing the run, while a registration that
    # really fails still fails twice.
    regsvr32() {
        run_bits regsvr32 "$@" && return
        echo "test-windows: regsvr32 $* ($bits-bit) failed once; retrying" >&2
        sleep 2
        run_bits regsvr32 "$@"
    }
    register() { regsvr32 /s "$ocx"; }
    unregister() { regsvr32 /s /u "$ocx"; }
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

    # The installed products of the bitness in use, as name and version.
    products() {
        local view
        for view in 64 32; do
            run reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s "/reg:$view" 2>/dev/null |
                awk -v name="Tavesk ActiveX Control ($bits-bit)" '
                    /^HKEY_/ { shown = ""; version = "" }
                    $1 == "DisplayName" { sub(/^ *DisplayName +REG_SZ +/, ""); shown = $0 }
                    $1 == "DisplayVersion" { version = $3 }
                    shown == name && version != "" { print shown " " version; shown = "" }'
        done | sort -u
    }
    msiexec() {
        step "msiexec $1 $(basename "$2")"
        run msiexec "$1" "$(run winepath -w "$2")" /qn
    }
    # The folder of the bitness's program files holds nothing of ours.
    folder_gone() {
        local unix
        unix=$(run winepath -u "$folder")
        if [[ -e $unix ]]; then
            echo "test-windows: $folder is left after uninstalling:" >&2
            ls -la "$unix" >&2
            exit 1
        fi
    }
    # The package of one bitness: an older build of it installed first, the package installed over
    # it as a major upgrade, its registry entries equal to those regsvr32 writes for the installed
    # file, the control created by its ProgID on the installed dictionary, and an uninstallation
    # that leaves neither entries nor files.
    package() {
        use_build "$1"
        local msi=$build/tavesk-$arch.msi older=$out/tavesk-$arch-0.9.0.msi
        registry >"$out/registry-none.txt"
        step "the package again as version 0.9.0"
        cmake -DWIXL="$(command -v wixl)" -DMSIBUILD="$(command -v msibuild)" \
            -DGENERATOR="$host/src/shells/com/installer/tavesk_registry_wxi" -DARCH=$arch -DVERSION=0.9.0 \
            -DMODULE="$ocx" -DDICTIONARY="$host/PostCode" -DWXS="$root/src/shells/com/installer/Tavesk.wxs" \
            -DWORK_DIR="$out/msi-0.9.0" -DOUTPUT="$older" -P "$root/src/shells/com/installer/BuildMsi.cmake"
        msiexec /i "$older"
        [[ $(products) == "Tavesk ActiveX Control ($bits-bit) 0.9.0" ]]
        msiexec /i "$msi"
        if [[ $(products) != "Tavesk ActiveX Control ($bits-bit) 1.0.0" ]]; then
            echo "test-windows: after the upgrade, installed: $(products)" >&2
            exit 1
        fi
        registry >"$out/registry-package.txt"
        script installed.js "$folder\\PostCode.idx"
        cmp "$host/PostCode.dat" "$(run winepath -u "$folder\\PostCode.dat")"
        msiexec /x "$msi"
        [[ -z $(products) ]]
        registry >"$out/registry-uninstalled.txt"
        diff -u "$out/registry-none.txt" "$out/registry-uninstalled.txt"
        folder_gone
        step "regsvr32 ($bits-bit) of the same file in the same folder"
        mkdir -p "$(run winepath -u "$folder")"
        cp "$ocx" "$(run winepath -u "$folder\\TAVESK.OCX")"
        regsvr32 /s "$folder\\TAVESK.OCX"
        registry >"$out/registry-regsvr32.txt"
        regsvr32 /s /u "$folder\\TAVESK.OCX"
        rm -r "$(run winepath -u "$folder")"
        diff -u "$out/registry-regsvr32.txt" "$out/registry-package.txt"
    }

    step "prefix"
    run wineboot -i >/dev/null 2>&1
    alone 64
    alone 32
    side_by_side
    package 64
    package 32
    echo "test-windows: Wine steps passed" >&2
    exit 0
fi

"$root/tools/setup.sh"
# Wine takes code page 932 as the ANSI code page only under a Japanese locale.
if ! locale -a 2>/dev/null | grep -qx 'ja_JP.utf8'; then
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi

# The host build's installer generator and default dictionary go into the packages.
echo "== installer generator and dictionary (host build $host)" >&2
if [[ ! -f $host/CMakeCache.txt ]]; then
    cmake -S "$root" -B "$host" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$host" --target tavesk_registry_wxi default_dictionary

echo "== Windows cross-builds (x86_64, i686) and their packages" >&2
BUILD_DIR=$build64 "$root/tools/build.sh" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
    -DTAVESK_HOST_BUILD="$host"
BUILD_DIR=$build32 "$root/tools/build.sh" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DTAVESK_HOST_BUILD="$host"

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
export BUILD_DIR_WIN64=$build64 BUILD_DIR_WIN32=$build32 BUILD_DIR_HOST=$host
rm -rf "$WINEPREFIX"
xvfb-run -a "$root/tools/test-windows.sh" --wine-steps
echo "test-windows: all passed" >&2
