#!/bin/sh
# Usage: KeepsUnreadableSaves.sh GAME SAVED_DIR
# Starts the game once over an unreadable profile and a truncated slot 1: the slot must be kept
# aside byte for byte beside a freshly seeded slot 1, and the profile kept aside too.
set -eu
Game=$1
Saved=$2
rm -rf "$Saved"
mkdir -p "$Saved/SaveGames"
cd "$Saved"
printf '{\n  "SaveGameClass": "UMorvekFlowSlotSave",\n  "Properties": { "RecordName": "MINE", "Deaths": 4' > damaged-slot
printf 'not a profile' > damaged-profile
cp damaged-slot SaveGames/MorvekSlot1.sav
cp damaged-profile SaveGames/MorvekProfile.sav
"$Game" -NullRender -FixedFPS=60 -QuitAfter=3 -SavedDir="$Saved"
cmp SaveGames/MorvekSlot1.unreadable-*.sav damaged-slot
cmp SaveGames/MorvekProfile.unreadable-*.sav damaged-profile
grep -q '"RecordName": "ORVALA IV"' SaveGames/MorvekSlot1.sav
echo "kept aside: $(ls SaveGames)"
