#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# --help and --version of Mobuly, Reindexer and MobuInit: answered on standard output with status 0,
# in Japanese when the locale is Japanese and in English otherwise, with no display to reach (any
# attempt to open a window ends the program with an error here) and nothing written to the home
# folder. MobuInit's wrong command lines are refused with status 2 in the user's language.
# Usage: command_line.sh BIN_DIR VERSION
set -uo pipefail
bin="$1" version="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs a program with only the given locale variables, no display and a fresh home; sets out, err, rc.
run() {
    local locale="$1"; shift
    rm -rf "$scratch/home"; mkdir -p "$scratch/home"
    # shellcheck disable=SC2086
    env -i PATH=/usr/bin:/bin HOME="$scratch/home" $locale timeout 30 "$@" >"$scratch/out" 2>"$scratch/err"
    rc=$?
    out="$(cat "$scratch/out")" err="$(cat "$scratch/err")"
}

# locale variables | language expected
locales=("LANG=ja_JP.UTF-8|ja"
         "LANG=C.UTF-8|en"
         "|en"
         "LANG=C.UTF-8 LC_ALL=ja_JP.UTF-8|ja"
         "LANG=ja_JP.UTF-8 LC_MESSAGES=en_US.UTF-8|en")
for prog in Mobuly Reindexer MobuInit; do
    first="$prog $version"
    [ "$prog" = Mobuly ] || first="$prog (Mobuly) $version"
    for entry in "${locales[@]}"; do
        locale="${entry%|*}" lang="${entry#*|}"
        for opt in --help -h --version; do
            case "$opt:$lang" in
                --version:ja) want=("$first" "ライセンス GPLv3+" "一切の保証はありません") ;;
                --version:en) want=("$first" "License GPLv3+" "NO WARRANTY") ;;
                *:ja) want=("使い方: $prog" "--version  バージョンを表示して終了します") ;;
                *:en) want=("Usage: $prog" "--version  show the version and exit") ;;
            esac
            what="$prog $opt [$locale]"
            run "$locale" "$bin/$prog" "$opt"
            [ "$rc" = 0 ] || { fail "$what: status $rc: $err"; continue; }
            [ -z "$err" ] || fail "$what: wrote to standard error: $err"
            [[ "$(head -n 1 <<<"$out")" == "${want[0]}"* ]] || fail "$what: first line \"$(head -n 1 <<<"$out")\", not \"${want[0]}…\""
            for w in "${want[@]:1}"; do [[ "$out" == *"$w"* ]] || fail "$what: no \"$w\" in: $out"; done
            [ -z "$(ls -A "$scratch/home")" ] || fail "$what: wrote into the home folder: $(ls -A "$scratch/home")"
        done
    done
    # Options are answered wherever they stand, not after "--"; a full standard output is an error.
    run "LANG=C.UTF-8" "$bin/$prog" -x --version
    [ "$rc" = 0 ] && [[ "$out" == "$first"* ]] || fail "$prog -x --version: status $rc, $out$err"
    run "LANG=C.UTF-8" sh -c "\"\$0\" --help >/dev/full" "$bin/$prog"
    [ "$rc" = 1 ] || fail "$prog --help >/dev/full: status $rc, not 1"
done

# MobuInit: a wrong command line changes nothing and says so in the user's language; "--" takes a
# folder whose name starts with "-".
for entry in "LANG=ja_JP.UTF-8|使えない引数です: -x" "LANG=C.UTF-8|unexpected argument: -x"; do
    run "${entry%|*}" "$bin/MobuInit" -x
    [ "$rc" = 2 ] && [[ "$err" == *"${entry#*|}"* ]] || fail "MobuInit -x [${entry%|*}]: status $rc, $out$err"
    [ -z "$(ls -A "$scratch/home")" ] || fail "MobuInit -x made something"
done
run "LANG=C.UTF-8" "$bin/MobuInit" "$scratch/a" "$scratch/b"
[ "$rc" = 2 ] && [ ! -e "$scratch/a" ] && [ ! -e "$scratch/b" ] || fail "MobuInit with two folders: status $rc"
for name in -dash --help; do
    (cd "$scratch" && run "LANG=C.UTF-8" "$bin/MobuInit" -- "$name")
    [ -f "$scratch/$name/NyuuryokuData.dat" ] || fail "MobuInit -- $name made no folder $name"
done

[ "$failures" = 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "command line checked"
