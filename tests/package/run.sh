#!/usr/bin/env bash
# The Debian package: builds it (cmake --build BUILD --target package), checks its contents, that
# the unpacked tavesk finds its dictionary under usr/share/tavesk without --dic, that systemd
# verifies the units (the service, the update service and its timer) and rates the exposure of both
# services 2.5 or less, that lintian finds no error, and that installing and purging it in a
# separate dpkg root leaves no file behind, the editions of /var/lib/tavesk included.
#   tests/package/run.sh [BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
cmake --build "$build" --target package >/dev/null
deb=$(ls "$build"/tavesk_*_amd64.deb)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

echo "== contents of $(basename "$deb")" >&2
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/tavesk /usr/libexec/tavesk/tavesk-extra /usr/share/tavesk/PostCode.idx \
    /usr/share/tavesk/PostCode.dat /usr/share/tavesk/municipality-changes.csv \
    /usr/lib/systemd/system/tavesk.service /usr/lib/systemd/system/tavesk-update.service \
    /usr/lib/systemd/system/tavesk-update.timer /etc/default/tavesk \
    /usr/share/doc/tavesk/copyright /usr/share/doc/tavesk/changelog.gz; do
    grep -qx "$path" "$work/contents" || fail "$path is missing"
done
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/default/tavesk "$work/control/conffiles" || fail "/etc/default/tavesk is no conffile"

echo "== the unpacked program finds its dictionary" >&2
root="$work/root"
dpkg-deb -x "$deb" "$root"
info=$(env -u TAVESK_DIC "$root/usr/bin/tavesk" info)
grep -qx "dictionary: $root/usr/share/tavesk/PostCode.idx" <<<"$info" || fail "info said: $info"
[ "$(env -u TAVESK_DIC "$root/usr/bin/tavesk" address 1000005)" = "東京都千代田区丸の内（次のビルを除く）" ] ||
    fail "address 1000005 without --dic"

# tavesk-extra, from libexec/tavesk, finds it too: serve answers from it.
env -u TAVESK_DIC "$root/usr/bin/tavesk" serve --listen 127.0.0.1:0 --threads 1 >"$work/serve.out" &
server=$!
for _ in $(seq 100); do grep -q 'serving http' "$work/serve.out" && break; sleep 0.05; done
url=$(grep -o 'http://[0-9.]*:[0-9]*/' "$work/serve.out") || fail "serve did not start"
answer=$(python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "${url}v1/address/1000013")
kill -TERM "$server"
wait "$server" || fail "serve did not exit 0 on SIGTERM"
grep -q '"town":"霞が関"' <<<"$answer" || fail "serve answered: $answer"

echo "== the units" >&2
# The targets the units are ordered against come from this machine's systemd, into the scratch root.
cp -n /usr/lib/systemd/system/*.target /usr/lib/systemd/system/*.slice "$root/usr/lib/systemd/system/"
# So do the programs they run besides tavesk.
mkdir -p "$root/bin"
cp /bin/kill "$root/bin/"
cp /usr/bin/systemctl "$root/usr/bin/"
for unit in tavesk.service tavesk-update.service tavesk-update.timer; do
    systemd-analyze verify --root="$root" "/usr/lib/systemd/system/$unit" ||
        fail "systemd-analyze verify $unit"
done
for unit in tavesk.service tavesk-update.service; do
    exposure=$(systemd-analyze security --offline=true --root="$root" "$unit" 2>&1 |
        sed -n "s/.*Overall exposure level for $unit: \([0-9.]*\).*/\1/p")
    echo "exposure of $unit: $exposure" >&2
    awk -v e="$exposure" 'BEGIN { exit !(e != "" && e <= 2.5) }' ||
        fail "exposure of $unit $exposure over 2.5"
done
grep -qx 'ExecReload=/bin/kill -HUP $MAINPID' "$root/usr/lib/systemd/system/tavesk.service" ||
    fail "tavesk.service does not reload on SIGHUP"

echo "== lintian" >&2
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$deb" >"$work/lintian" 2>&1 || true
    cat "$work/lintian" >&2
    ! grep -q '^E:' "$work/lintian" || fail "lintian errors"
else
    echo "package: lintian not installed, skipped" >&2
fi

echo "== install and purge in a separate dpkg root" >&2
dpkgroot="$work/dpkg"
mkdir -p "$dpkgroot/var/lib/dpkg/info" "$dpkgroot/var/lib/dpkg/updates"
touch "$dpkgroot/var/lib/dpkg/status"
dpkg --root="$dpkgroot" --force-script-chrootless --force-depends -i "$deb" >/dev/null 2>&1
[ -x "$dpkgroot/usr/bin/tavesk" ] || fail "not installed"
# What tavesk-update.service leaves in its state folder (/var/lib/tavesk leading to the transient
# user's /var/lib/private/tavesk): the purge removes it.
mkdir -p "$dpkgroot/var/lib/private/tavesk/2026-05-29"
touch "$dpkgroot/var/lib/private/tavesk/2026-05-29/PostCode.idx"
ln -s 2026-05-29 "$dpkgroot/var/lib/private/tavesk/current"
ln -s private/tavesk "$dpkgroot/var/lib/tavesk"
dpkg --root="$dpkgroot" --force-script-chrootless --purge tavesk >/dev/null
[ ! -e "$dpkgroot/var/lib/tavesk" ] && [ ! -L "$dpkgroot/var/lib/tavesk" ] ||
    fail "/var/lib/tavesk left after purge"
left=$(find "$dpkgroot" -path "$dpkgroot/var/lib/dpkg" -prune -o -type f -print)
[ -z "$left" ] || fail "left after purge: $left"
echo "package: all checks passed" >&2
