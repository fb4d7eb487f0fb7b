#!/bin/sh
# Renders every skin, weapon kind and enemy kind into docs/fighter_contact_sheet.png with the game's
# own renderer (under Xvfb when there is no display).
#   tools/anim/contact_sheet.sh [build dir]
set -e
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$here/build}
out=$here/docs/fighter_contact_sheet.png
data=$(mktemp -d)
set -- "$build/knockout" --scene fighter_contact_sheet --screenshot "$out" --frames 20 \
    --width 1600 --height 1000 --data-dir "$data"
if [ -n "$DISPLAY" ]; then "$@"; else xvfb-run -a -s "-screen 0 1600x1000x24" "$@"; fi
rm -rf "$data"
echo "$out"
