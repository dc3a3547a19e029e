#!/usr/bin/env bash
# The game started from another folder, its executable away from the build and source trees and
# no MORVEK_PROJECT_DIR, still finds the project's and the build's content: the dining room
# loads its cues and sounds (no "could not be read", no "Failed to load") and draws a frame.
# Usage: StartFromElsewhereTest.sh <game executable> <work folder>
set -u
Game=$1
Work=$2
rm -rf "$Work"
mkdir -p "$Work"
Away=$(mktemp -d)
trap 'rm -rf "$Away"' EXIT
# A hard link costs no space; across file systems, a copy without its debug sections (the
# sanitizer build's executable is most of a gigabyte).
ln "$Game" "$Away/HalvishMorvek" 2>/dev/null || objcopy --strip-debug "$Game" "$Away/HalvishMorvek" ||
    { echo "FAILED: could not place the executable in $Away"; exit 1; }

cd /
env -u MORVEK_PROJECT_DIR "$Away/HalvishMorvek" "?Scene=Dining" -Offscreen -ResX=640 -ResY=360 -NoSound -FixedFPS=30 \
    -QuitAfter=1 -Screenshot="$Work/dining.png" -SavedDir="$Work/Saved" >"$Work/game.log" 2>&1
Status=$?
cat "$Work/game.log"
[ "$Status" -eq 0 ] || { echo "FAILED: the game exited with $Status"; exit 1; }
if grep -E "could not be read|Failed to load|No game content" "$Work/game.log"; then
    echo "FAILED: content was missing"
    exit 1
fi
[ -s "$Work/dining.png" ] || { echo "FAILED: no screenshot"; exit 1; }
echo "PASSED"
