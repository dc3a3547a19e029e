#!/usr/bin/env bash
# The prologue in the real game, headless in fixed step, with the shipped lines: the whole speech
# and the time to answer pass before anything leaves (no scene change by 20 s), then the held blow
# hands over to the Dream through the flow.
# Usage: PrologueToDreamTest.sh <game executable> <work folder>
set -u
Game=$1
Work=$2
rm -rf "$Work"
mkdir -p "$Work"

run() {
    "$Game" "?Scene=Prologue" -NullRender -FixedFPS=60 -QuitAfter="$1" -NoSound -SavedDir="$Work/Saved$1" >"$Work/game$1.log" 2>&1
    local Status=$?
    [ "$Status" -eq 0 ] || { cat "$Work/game$1.log"; echo "FAILED: the game exited with $Status"; exit 1; }
}

run 20
if grep -q "Scene change" "$Work/game20.log"; then
    cat "$Work/game20.log"
    echo "FAILED: the prologue left before 20 s"
    exit 1
fi
run 50
cat "$Work/game50.log"
grep -q "Scene change Prologue -> Dream" "$Work/game50.log" || { echo "FAILED: no change to the Dream"; exit 1; }
grep -q "World begins in scene Dream" "$Work/game50.log" || { echo "FAILED: the Dream did not begin"; exit 1; }
echo "PASSED"
