#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line "SPDX-License-Identifier: GPL-3.0-or-later" at the top of every source, script
# and CMake file the project wrote (C and C++ as "//", shell and CMake as "#", below a "#!" line), and
# leaves a file that has one within its first lines as it is: running it twice changes nothing.
# Never touched: third_party/ (its own licences), fixtures folders and every other data, generated or
# binary file. The files are those git tracks (every file outside .git and build folders without git).
#   scripts/spdx-headers.sh           add the missing lines
#   scripts/spdx-headers.sh --check   list the files without one; exit status 1 when there are any
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
id="SPDX-License-Identifier: GPL-3.0-or-later"
bom=$'\xef\xbb\xbf'

check=0
case "${1:-}" in
    "") ;;
    --check) check=1 ;;
    *) echo "usage: scripts/spdx-headers.sh [--check]" >&2; exit 2 ;;
esac

files() {
    if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        git ls-files -z
    else
        find . \( -name .git -o -name 'build*' -o -name third_party \) -prune -o -type f -print0 | sed -z 's|^\./||'
    fi
}

# The comment style of a file, or nothing when it takes no licence line.
style() {
    local f="$1"
    case "$f" in
        third_party/* | */fixtures/* | fixtures/*) return ;;
    esac
    case "$f" in
        *.cpp | *.cc | *.c | *.h | *.hpp | *.h.in) echo //; return ;;
        CMakeLists.txt | */CMakeLists.txt | *.cmake | *.cmake.in | *.sh) echo '#'; return ;;
    esac
    # A script without such a name (a template or a command) tells itself by its "#!" line.
    if [ -f "$f" ] && [ "$(head -c 2 "$f")" = '#!' ] && grep -Iq . "$f"; then
        echo '#'
    fi
}

# The whole run is one function: bash has read all of it before the script writes its own first lines.
main() {
    missing=0
    while IFS= read -r -d '' f; do
        [ -f "$f" ] && [ ! -L "$f" ] || continue
        s="$(style "$f")"
        [ -n "$s" ] || continue
        head -n 3 "$f" | LC_ALL=C grep -Eq "^($bom)?[[:space:]]*(//|#|/?\\*)[[:space:]]*SPDX-License-Identifier:" && continue
        if [ "$check" = 1 ]; then
            echo "$f"
            missing=$((missing + 1))
            continue
        fi
        # The line ending of the file's first line (a file written with CR LF keeps it).
        cr=""
        [ "$(head -n 1 "$f" | tail -c 2 | od -An -c | tr -d ' ')" = '\r\n' ] && cr=$'\r'
        tmp="$(mktemp)"
        if [ "$(head -c 2 "$f")" = '#!' ]; then
            { head -n 1 "$f"; printf '%s %s%s\n' "$s" "$id" "$cr"; tail -n +2 "$f"; } >"$tmp"
        elif [ "$(head -c 3 "$f")" = "$bom" ]; then
            # A byte-order mark stays the file's first bytes.
            { head -c 3 "$f"; printf '%s %s%s\n' "$s" "$id" "$cr"; tail -c +4 "$f"; } >"$tmp"
        else
            { printf '%s %s%s\n' "$s" "$id" "$cr"; cat "$f"; } >"$tmp"
        fi
        # Written over the file itself, so its mode (executable scripts) stays.
        cat "$tmp" >"$f"
        rm -f "$tmp"
    done < <(files)

    if [ "$check" = 1 ] && [ "$missing" -gt 0 ]; then
        echo "$missing file(s) without \"$id\" (scripts/spdx-headers.sh adds it)" >&2
        return 1
    fi
}
main; exit $? # one line: read whole before the run moves the text below the first line
