#!/bin/sh
# Usage: HostileSwitchesTest.sh GAME WORK_DIR
# Values the game cannot use on its command line: each run gives one warning naming the switch
# and its value, and ends as it should. A viewport larger than the renderer makes is cut to its
# limit; a frame rate or a time out of range is refused (the run follows the clock, or runs until
# closed); an empty -SavedDir= refuses to start; a self-test's bad value fails its run with 1.
set -u
Game=$1
Work=$2
rm -rf "$Work"
mkdir -p "$Work"
Failed=0
Case=0

# Expect STATUS SAID LIMIT ARGS...: the run ends with STATUS within LIMIT wall seconds (124: it was
# still running and got a terminate signal, which ends it after its frame) and exactly one line of
# its output says SAID.
Expect() {
    Status=$1 Said=$2 Limit=$3
    shift 3
    Case=$((Case + 1))
    Log="$Work/case$Case.log"
    timeout -s TERM -k 30 "$Limit" "$Game" "$@" -NoSound -SavedDir="$Work/saved$Case" >"$Log" 2>&1
    Got=$?
    Lines=$(grep -cF -- "$Said" "$Log")
    if [ "$Got" -ne "$Status" ] || [ "$Lines" -ne 1 ]; then
        echo "FAIL: $* -> exit $Got (want $Status), $Lines lines say '$Said' (want 1)"
        grep -iE "warning|error" "$Log" | head -5
        Failed=1
    else
        echo "ok: $* -> exit $Got; $(grep -F -- "$Said" "$Log" | head -1)"
    fi
}

Expect 0 "-ResX=100000 -ResY=100000 is larger than the renderer can make" 120 -Offscreen -ResX=100000 -ResY=100000 -QuitAfter=1
Expect 0 "-ResX=100000 is larger than the renderer can make" 60 -NullRender -ResX=100000 -QuitAfter=1
Expect 0 "-ResY=abc is not a whole number" 60 -NullRender -ResY=abc -QuitAfter=1
Expect 0 "-FixedFPS=1e9 is not a frame rate" 30 -NullRender -FixedFPS=1e9 -QuitAfter=3
for Fps in 0 -1 abc; do
    Expect 0 "-FixedFPS=$Fps is not a frame rate" 30 -NullRender -FixedFPS=$Fps -QuitAfter=1
done
for After in -5 0 abc 1e308; do
    Expect 124 "-QuitAfter=$After is not a time" 6 -NullRender -FixedFPS=60 -QuitAfter=$After
done
Expect 1 "-SavedDir= names no folder" 30 -NullRender -QuitAfter=1 -SavedDir=
Expect 1 "-fps=abc is not a whole number" 120 "?Scene=Boss" -NullRender -FixedFPS=60 -MorvekBossTest -fps=abc

exit $Failed
