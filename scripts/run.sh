#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up and starts Mobuly on the default data folder (created on first use).
# Usage: scripts/run.sh [DATA_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
folder="${1:-$HOME/PelData/MobuTable}"
if [ ! -e "$folder/NyuuryokuData.dat" ]; then
  "$root/build/bin/MobuInit" "$folder"
fi
exec "$root/build/bin/Mobuly" "$folder"
