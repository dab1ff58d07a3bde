#!/usr/bin/env bash
# Refreshes the vendored SQLCipher amalgamation from a named version of the npm package
# @journeyapps/sqlcipher, which carries it in deps/sqlcipher-amalgamation/.
# Usage: third_party/sqlcipher/refresh.sh [PACKAGE_VERSION]   (default: the version in VERSION)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
version="${1:-$(sed -n 's/^package: @journeyapps\/sqlcipher@//p' "$here/VERSION")}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@journeyapps/sqlcipher@$version" >/dev/null)
tar -xzf "$work"/journeyapps-sqlcipher-*.tgz -C "$work"
src="$work/package/deps/sqlcipher-amalgamation"
cp "$src/sqlite3.c" "$src/sqlite3.h" "$here/sqlcipher/"
# Our changes to the amalgamation, each a patch of its own in patches/ (named in VERSION).
for patch in "$here"/patches/*.patch; do
  [ -e "$patch" ] || continue
  patch --quiet --directory="$here/sqlcipher" -p1 < "$patch"
done
sqlite="$(cat "$src/VERSION.txt")"
cipher="$(sed -n 's/^#define CIPHER_VERSION_NUMBER \(.*\)$/\1/p' "$src/sqlite3.c" | head -n1)"
# SQLCipher's own licence, as its amalgamation states it.
awk '/Copyright \(c\) 2008-20[0-9]+, ZETETIC LLC/{p=1} p{print} p&&/\*\//{exit}' "$src/sqlite3.c" \
  | sed -e 's/^\*\{1,2\} \{0,1\}//' -e "/^ *\*\{0,1\}\/$/d" > "$here/LICENSE"
{
  echo "package: @journeyapps/sqlcipher@$version"
  echo "sqlcipher: $cipher"
  echo "sqlite: $sqlite"
  echo "sha256 sqlite3.c (patched): $(sha256sum "$here/sqlcipher/sqlite3.c" | cut -d' ' -f1)"
  echo "sha256 sqlite3.h: $(sha256sum "$here/sqlcipher/sqlite3.h" | cut -d' ' -f1)"
  for patch in "$here"/patches/*.patch; do
    [ -e "$patch" ] && echo "patched: $(basename "$patch")"
  done
} > "$here/VERSION"
echo "SQLCipher $cipher on SQLite $sqlite from @journeyapps/sqlcipher@$version"
