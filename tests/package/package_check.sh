#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, checked without changing the machine: packed by CPack from the programs already
# built in the build tree, unpacked into a scratch root with dpkg-deb, started from there as the menu
# entry starts it (on a fresh home, so on a fresh data folder) under a virtual display until its main
# window is on the screen with the window class its menu entry names; what it installs for people and
# tools is checked by the tools that read it (appstreamcli, desktop-file-validate, man,
# dpkg-parsechangelog), the debugging symbols by the programs' build ids, and lintian finds neither
# errors nor warnings.
# Usage: package_check.sh BUILD_DIR PACKAGE_VERSION PROJECT_VERSION
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

# Under the virtual display: starts the unpacked menu command and waits for the main window.
if [ "${1:-}" = --inside ]; then
    root="$2" log="$3" wmclass="$4"
    "$root/usr/libexec/mobuly/mobuly-start" >"$log" 2>&1 &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || :' EXIT
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "Mobuly ended before its window showed"; }
        # The main window by its title and by the class its menu entry names (docks group the two),
        # drawn on the screen.
        if id=$(xwininfo -root -tree 2>/dev/null | grep -m1 -F "\"モブリー\": (\"Mobuly\" \"$wmclass\")" | awk '{print $1}') &&
           [ -n "$id" ] &&
           xwininfo -id "$id" | grep -q 'Map State: IsViewable'; then
            echo "main window $id:"
            xwininfo -id "$id" | grep -E 'Window id|Width|Height'
            exit 0
        fi
        sleep 0.1
    done
    cat "$log" >&2
    fail "no main window within 60 s"
fi

build="$1" version="$2" upstream="$3"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# 1. Pack the build tree's programs (nothing is rebuilt) into the scratch folder.
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$scratch/out/mobuly_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$scratch/out" >&2; fail "no mobuly_${version}_amd64.deb"; }
[ "$(dpkg-deb -f "$deb" Package)" = mobuly ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version), not $version"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
# The libraries the programs link (worked out from the binaries), the font and Qt's Japanese texts.
names=" $(sed -E 's/ \([^)]*\)//g; s/[,|]/ /g' <<<"$depends") "
for p in libc6 libstdc++6 libqt6core6 libqt6widgets6 libqt6printsupport6 libqt6charts6 fonts-ipafont-gothic qt6-translations-l10n; do
    [[ "$names" == *" $p "* ]] || fail "Depends lacks $p"
done
# Nothing is done on installing or removing: the household's data folder is left alone.
dpkg-deb -e "$deb" "$scratch/control"
for s in preinst postinst prerm postrm; do [ ! -e "$scratch/control/$s" ] || fail "maintainer script $s"; done

# The debugging symbols: mobuly-dbgsym for this very package, holding the symbols of each program
# under its build id (where gdb looks); the programs themselves are stripped.
ddeb="$scratch/out/mobuly-dbgsym_${version}_amd64.ddeb"
[ -f "$ddeb" ] || { ls "$scratch/out" >&2; fail "no mobuly-dbgsym_${version}_amd64.ddeb"; }
[ "$(dpkg-deb -f "$ddeb" Package)" = mobuly-dbgsym ] || fail "dbgsym package name"
[ "$(dpkg-deb -f "$ddeb" Depends)" = "mobuly (= $version)" ] || fail "dbgsym Depends: $(dpkg-deb -f "$ddeb" Depends)"
dpkg-deb -x "$ddeb" "$scratch/dbg"

# 2. Unpack into a scratch root and look at what is there.
root="$scratch/root"
dpkg-deb -x "$deb" "$root"
for f in usr/bin/Mobuly usr/bin/Reindexer usr/bin/MobuInit usr/libexec/mobuly/mobuly-start \
         usr/share/mobuly/Splash.png usr/share/mobuly/help/1.html usr/share/mobuly/EleMoneyList.ini \
         usr/share/mobuly/BankList.ini usr/share/mobuly/CreditCardList.ini usr/share/mobuly/LoanList.ini \
         usr/share/mobuly/OmiseList.ini usr/share/applications/mobuly.desktop \
         usr/share/doc/mobuly/copyright usr/share/doc/mobuly/changelog.Debian.gz \
         usr/share/metainfo/example.c_seed_ecbea44d.mobuly.metainfo.xml; do
    [ -f "$root/$f" ] || fail "missing /$f"
done
for f in Mobuly Reindexer MobuInit; do
    [ -x "$root/usr/bin/$f" ] || fail "/usr/bin/$f not executable"
    ! readelf -S "$root/usr/bin/$f" | grep -q '\.debug_info' || fail "/usr/bin/$f is not stripped"
    buildid="$(readelf -n "$root/usr/bin/$f" | sed -n 's/.*Build ID: *//p')"
    [ -n "$buildid" ] || fail "/usr/bin/$f has no build id"
    sym="$scratch/dbg/usr/lib/debug/.build-id/${buildid:0:2}/${buildid:2}.debug"
    [ -f "$sym" ] && readelf -S "$sym" 2>/dev/null | grep -q '\.debug_info' || fail "no debugging symbols of /usr/bin/$f in mobuly-dbgsym"
    # --version answers from the installed program without a display.
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 "$root/usr/bin/$f" --version | grep -q " $upstream\$" ||
        fail "/usr/bin/$f --version"
done

# The licence: machine-readable copyright naming the project's GPL-3+ and the built-in SQLCipher's own.
copyright="$root/usr/share/doc/mobuly/copyright"
for line in 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' 'Files: *' 'License: GPL-3+' \
            'Files: third_party/sqlcipher/sqlcipher/*' 'License: BSD-3-clause and public-domain' 'License: BSD-3-clause' \
            'License: public-domain' ' version 3 can be found in "/usr/share/common-licenses/GPL-3".'; do
    grep -qxF "$line" "$copyright" || fail "copyright lacks: $line"
done
! grep -qi 'unpublished\|all rights' "$copyright" || fail "copyright still reserves all rights"
# The history: a Debian changelog whose newest entry is this package's version.
zcat "$root/usr/share/doc/mobuly/changelog.Debian.gz" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
    fail "changelog's newest entry is $(dpkg-parsechangelog -l "$scratch/changelog" -S Version), not $version (packaging/changelog)"
# Software centres: valid AppStream metadata for the menu entry, its newest release this version.
metainfo="$root/usr/share/metainfo/example.c_seed_ecbea44d.mobuly.metainfo.xml"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
grep -qF '<launchable type="desktop-id">mobuly.desktop</launchable>' "$metainfo" || fail "metainfo launches no mobuly.desktop"
release="$(grep -m1 -o '<release version="[^"]*"' "$metainfo" | cut -d'"' -f2)"
[ "$release" = "$upstream" ] || fail "metainfo's newest release is $release, not $upstream"
# The manual pages, English and Japanese, read by man without a warning.
for p in Mobuly Reindexer MobuInit; do
    for page in "usr/share/man/man1/$p.1.gz" "usr/share/man/ja/man1/$p.1.gz"; do
        [ -f "$root/$page" ] || fail "missing /$page"
        warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$root/$page" 2>&1 >/dev/null)"
        [ -z "$warnings" ] || fail "/$page: $warnings"
    done
done
desktop="$root/usr/share/applications/mobuly.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
wmclass="$(sed -n 's/^StartupWMClass=//p' "$desktop")"
[ -n "$wmclass" ] || fail "desktop entry names no StartupWMClass"
for line in 'Type=Application' 'Name=Mobuly' 'Name[ja]=モブリー' 'Comment[ja]=家計の入出金、カードの支払い、予算、給与と税金を記録します' \
            'Exec=/usr/libexec/mobuly/mobuly-start' 'Icon=mobuly'; do
    grep -qxF "$line" "$desktop" || fail "desktop entry lacks: $line"
done
# The icon in the usual sizes, each as large as its folder says (the width and height of the PNG header).
for n in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${n}x${n}/apps/mobuly.png"
    [ -f "$png" ] || fail "missing icon ${n}x${n}"
    read -r w h < <(od -An -tu4 --endian=big -j16 -N8 "$png")
    [ "$w" = "$n" ] && [ "$h" = "$n" ] || fail "icon ${n}x${n} is ${w}x${h}"
done

# 3. Start it as the menu does, on a fresh home: the first start makes the data folder, then the
# main window shows.
home="$scratch/home"
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
env -u QT_QPA_PLATFORM -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" XDG_RUNTIME_DIR="$scratch/run" \
    xvfb-run -a -s "-screen 0 1280x1024x24" "$here/package_check.sh" --inside "$root" "$scratch/mobuly.log" "$wmclass"
[ -f "$home/PelData/MobuTable/NyuuryokuData.dat" ] || fail "the first start made no data folder"

# 4. lintian finds no errors and no warnings in either package (notes are shown).
lintian --fail-on error,warning "$deb" "$ddeb" || fail "lintian reports errors or warnings"
echo "package $(basename "$deb") checked"
