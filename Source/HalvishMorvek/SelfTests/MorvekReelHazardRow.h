#pragma once
// FMorvekReelHazardRow: one card of the demo reel's hazard list: a hazard alone (no attack) or an
// attack with the hazard that goes with it.

struct FMorvekReelHazardRow
{
    const char* Title;
    const char* AttackID;    // null: a hazard card
    const char* Hazard;      // null: none
    float SettleSeconds;     // a hazard card's pause
};
