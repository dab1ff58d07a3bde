#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes app/start-order.txt: the functions of the program that one start runs (to the main window
# painted, on a synthetic book), as the code sections gold lays side by side (see CMakeLists.txt),
# sorted by name so that a new list differs from the old one only where the start changed.
# Run it after a change to what the start does, on a build made with scripts/build.sh; it needs
# valgrind and xvfb-run. A list that lags behind the code only leaves new functions unordered.
#   scripts/start-order.sh                    profile a start and write the list
#   scripts/start-order.sh --profile FILE     write the list from a callgrind profile of mobuly_window
#                                             taken with --demangle=no
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bin="$root/build/bin"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "${1:-}" = "--profile" ]; then
  profile="$2"
else
  "$bin/make_book" "$work/book" >/dev/null
  xvfb-run -a valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg.%p" \
    "$bin/mobuly_window" "$work/book" >/dev/null 2>&1
  # The program's own profile is the largest file (a child that only starts a helper writes another).
  profile="$(ls -S "$work"/cg.* | head -n1)"
fi
# Callgrind names an object or function in full once ("fn=(12) name") and by its number after that.
awk -v program="mobuly_window" '
  function name(kind, line,    id, rest) {
    id = line; sub(/^\(/, "", id); sub(/\).*$/, "", id)
    rest = line; sub(/^\([0-9]+\) ?/, "", rest)
    if (rest != "") names[kind, id] = rest
    return names[kind, id]
  }
  /^c?ob=/ { line = $0; sub(/^c?ob=/, "", line); n = name("ob", line); if ($0 ~ /^ob=/) object = n; next }
  /^c?fn=/ {
    line = $0; sub(/^c?fn=/, "", line); n = name("fn", line)
    sub(/'"'"'[0-9]+$/, "", n)   # a recursion level
    if ($0 !~ /^fn=/ || object !~ ("/" program "$") || n == "" || (n in seen)) next
    seen[n] = 1
    if (n == "main" || n ~ /^_GLOBAL__sub_I_/ || n ~ /__static_initialization_and_destruction/) print ".text.startup." n
    else if (n ~ /\.cold$/) { sub(/\.cold$/, "", n); print ".text.unlikely." n }
    else {
      print ".text." n
      # A complete-object constructor or destructor (C1, D1) is an alias in the section of the
      # base-object one (C2, D2).
      if (n ~ /[CD]1E/) { v = n; sub(/C1E/, "C2E", v); sub(/D1E/, "D2E", v); print ".text." v }
    }
  }
' "$profile" | LC_ALL=C sort -u > "$root/app/start-order.txt"
echo "app/start-order.txt: $(wc -l < "$root/app/start-order.txt") sections"
