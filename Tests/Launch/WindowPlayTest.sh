#!/usr/bin/env bash
# The gray-box room played the way a player plays it: a virtual X server, the game in a real
# window, and real key presses through the X server (xdotool): hold D about a second, Space,
# Shift, J twice, then Escape. Passes when the game's own log (its Verbose player lines) shows
# that the player walked right a plausible distance, jumped, dashed and swung, and the game,
# asked to stop afterwards, exited with 0. Only what happened is checked, never how long it took;
# the waits below only keep a broken run from hanging.
# Usage: WindowPlayTest.sh <game executable> <work folder>
# Exit code 77 (skipped) only when no X server can be started here.
set -u
Game=$1
Work=$2
rm -rf "$Work"
mkdir -p "$Work"
Log="$Work/game.log"
XvfbPid=""
GamePid=""

cleanup() {
    [ -n "$GamePid" ] && kill -KILL "$GamePid" 2>/dev/null
    [ -n "$XvfbPid" ] && kill "$XvfbPid" 2>/dev/null
}
trap cleanup EXIT

skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
    echo "FAILED: $*"
    [ -f "$Log" ] && { echo "--- game log ---"; tail -n 40 "$Log"; }
    exit 1
}

# Waits until Command succeeds, for at most Limit seconds; false if it never does or Pid ends.
wait_for() {
    local Limit=$1 Pid=$2; shift 2
    local Tries=$((Limit * 10))
    while [ "$Tries" -gt 0 ]; do
        "$@" && return 0
        kill -0 "$Pid" 2>/dev/null || return 1
        sleep 0.1
        Tries=$((Tries - 1))
    done
    return 1
}
logged() { grep -q "$1" "$Log"; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed, so no X server can start here (Tools/scripts/setup.sh installs xvfb)"
command -v xdotool >/dev/null || fail "xdotool is not installed (Tools/scripts/setup.sh installs it)"

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$Work/display" >"$Work/xvfb.log" 2>&1 &
XvfbPid=$!
wait_for 30 "$XvfbPid" test -s "$Work/display" || skip "the X server did not start: $(tail -n 5 "$Work/xvfb.log")"
export DISPLAY=":$(head -n 1 "$Work/display")"
echo "X server on $DISPLAY"

SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null MORVEK_LOG_LEVEL=Verbose \
    "$Game" "?Graybox" -Windowed -ResX=960 -ResY=540 -NoSound -SavedDir="$Work/Saved" >"$Log" 2>&1 &
GamePid=$!
wait_for 120 "$GamePid" logged "Player starts at" || fail "the player never started"
Window=""
find_window() { Window=$(xdotool search --pid "$GamePid" 2>/dev/null | head -n 1); [ -n "$Window" ]; }
wait_for 60 "$GamePid" find_window || fail "the game opened no window"
xdotool windowfocus --sync "$Window" || fail "cannot focus the game's window"
# Let the player land from its spawn height before the keys arrive.
sleep 1

xdotool keydown d
sleep 1
xdotool keyup d
xdotool key space
sleep 0.3
xdotool key Shift_L
sleep 0.3
xdotool key j
sleep 0.2
xdotool key j
wait_for 30 "$GamePid" logged "Player swings" || fail "the player never swung"
xdotool key Escape
sleep 0.5
kill -0 "$GamePid" 2>/dev/null || fail "the game ended before it was asked to"

# The terminate signal asks the game to exit after the frame, as closing the window does.
kill -TERM "$GamePid"
wait "$GamePid"
Status=$?
GamePid=""
[ "$Status" -eq 0 ] || fail "the game exited with $Status"

for Line in "Player jumps" "Player dashes" "Player swings" "Player ends at"; do
    logged "$Line" || fail "no \"$Line\" in the game's log"
done
grep -q "Player dashes towards (1.00, 0.00)" "$Log" || fail "the player did not dash right"
# Right in the side view is +X. The walk is what D did before the jump (the room's first step
# stops it after about 590 cm); the dash then adds its own 243 cm, unless the walk already reached
# the step, where the landing may settle a few centimetres back.
read -r Walk Dx Dy < <(awk -F'[(,)]' '/Player starts at/ { sx = $2; sy = $3 } /Player jumps at/ && jx == "" { jx = $2 }
    /Player ends at/ { ex = $2; ey = $3 } END { printf "%.1f %.1f %.1f\n", jx - sx, ex - sx, ey - sy }' "$Log")
echo "The player walked $Walk cm right before jumping, and moved $Dx cm right and $Dy cm sideways in all"
awk -v w="$Walk" -v x="$Dx" -v y="$Dy" 'BEGIN { exit !(w >= 10 && w <= 700 && x >= w - 5 && x <= 1200 && y > -1 && y < 1) }' ||
    fail "the player walked $Walk cm and moved ($Dx, $Dy) cm (expected a walk of 10 to 700 cm right)"
echo "PASSED"
