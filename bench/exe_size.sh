#!/usr/bin/env bash
# The size of ferrybox.exe as the self-update downloads it, against its target of 20 MB, with
# what zstd makes of it (what a compressing site saves on the branch link). Needs a Windows
# build (scripts/windows) in FERRYBOX_WINDOWS_BUILD_DIR, else build-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."
exe="${FERRYBOX_WINDOWS_BUILD_DIR:-build-windows}/ferrybox.exe"
if [ ! -f "$exe" ]; then
  echo "| ferrybox.exe size: no $exe (run scripts/windows first) | | | |"
  exit 0
fi
target=$((20 * 1000 * 1000))
size=$(stat -c %s "$exe")
compressed=$(zstd -q -19 -c "$exe" | wc -c)
mb() { awk -v bytes="$1" 'BEGIN { printf "%.1f MB", bytes / 1e6 }'; }
awk -v what="ferrybox.exe size (zstd -19: $(mb "$compressed"))" -v size="$(mb "$size")" \
  -v target="$(mb "$target") target" -v ratio="$size" -v base="$target" \
  'BEGIN { printf "| %s | %s | %s | %.2f |\n", what, size, target, ratio / base }'
