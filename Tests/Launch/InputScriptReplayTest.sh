#!/usr/bin/env bash
# An input script drives the gray-box room headless the same way at every fixed step: the player
# walks right and jumps, and ends the same distance from its start at 30, 60 and 144 fps (within
# 2 cm of the 60 fps run; the movement's own integration differs by less than that).
# Usage: InputScriptReplayTest.sh <game executable> <input script> <work folder>
set -u
Game=$1
Script=$2
Work=$3
rm -rf "$Work"
mkdir -p "$Work"

fail() { echo "FAILED: $*"; exit 1; }

# The x the player travelled, from its start and end lines.
travel() {
    awk -F'[(,)]' '/Player starts at/ { s = $2 } /Player ends at/ { e = $2 } END { if (s == "" || e == "") exit 1; printf "%.3f\n", e - s }' "$1"
}

declare -A Travel
for Fps in 30 60 144; do
    Log="$Work/run_$Fps.log"
    MORVEK_LOG_LEVEL=Verbose "$Game" "?Graybox" -NullRender -NoSound -FixedFPS=$Fps -QuitAfter=3 \
        -InputScript="$Script" -SavedDir="$Work/Saved_$Fps" >"$Log" 2>&1
    Status=$?
    [ "$Status" -eq 0 ] || { cat "$Log"; fail "the game exited with $Status at $Fps fps"; }
    Jumps=$(grep -c "Player jumps" "$Log")
    [ "$Jumps" -eq 1 ] || fail "$Jumps jumps at $Fps fps (expected 1)"
    Travel[$Fps]=$(travel "$Log") || fail "no start or end position at $Fps fps"
    echo "$Fps fps: travelled ${Travel[$Fps]} cm right, $Jumps jump"
done

awk -v a="${Travel[60]}" 'BEGIN { exit !(a > 100) }' || fail "the player moved ${Travel[60]} cm right (expected more than 100)"
for Fps in 30 144; do
    awk -v a="${Travel[$Fps]}" -v b="${Travel[60]}" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= 2.0) }' ||
        fail "at $Fps fps the player travelled ${Travel[$Fps]} cm, at 60 fps ${Travel[60]} cm"
done
echo "PASSED"
