#!/usr/bin/env bash
# Installs the Debian packages of tools/packages.txt that are missing (runs apt only when needed).
# A package named with an architecture (wine32:i386) first adds that architecture to dpkg.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mapfile -t wanted < <(grep -vE '^\s*(#|$)' "$here/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    for pkg in "${missing[@]}"; do
        [[ $pkg == *:* ]] || continue
        arch=${pkg#*:}
        if [[ $arch != "$(dpkg --print-architecture)" ]] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
            echo "setup: adding the $arch architecture" >&2
            dpkg --add-architecture "$arch"
        fi
    done
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
