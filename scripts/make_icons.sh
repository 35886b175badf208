#!/usr/bin/env bash
# Draws the game's icon with its own renderer: the board of a match that has not begun, seen by
# the match camera with a transparent background (the developer tools' "s" capture), at every
# size the package installs. The pictures are committed in packaging/icons/.
#   scripts/make_icons.sh [BUILD_DIR]    (default build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrace-icons-XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'wait 6000\nkey S\nquit\n' >"$work/icon.script"
for size in 48 64 128 256; do
  rm -rf "$work/data"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$build/app/skyrace" --match \
    --players human,human,human,human --data-dir "$work/data" --size "${size}x${size}" \
    --script "$work/icon.script" >/dev/null
  cp "$work/data/pictures/Capture-0.png" "$root/packaging/icons/$size.png"
done
