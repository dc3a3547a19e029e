#pragma once
// FMorvekReelAttackRow: one card of the demo reel's attack list: its title, the attack the boss
// starts, an arena hazard asked for with it, and how long the reel waits for her to settle after.

struct FMorvekReelAttackRow
{
    const char* Title;
    const char* AttackID;
    const char* Hazard;      // null: none
    float SettleSeconds;
};
