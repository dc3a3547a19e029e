#pragma once
// FMorvekReelLists: the demo reel's three step lists as data. The shot list is the side-view reel
// of five attacks with the player's answers between; the attack list one title card and one
// attack for each of 28 of her attacks (over the shoulder, in 3D); the hazard list the arena's
// hazards alone and with the attacks that go with them. Pure: no world.

#include "SelfTests/MorvekReelAttackRow.h"
#include "SelfTests/MorvekReelCue.h"
#include "SelfTests/MorvekReelHazardRow.h"

#include <vector>

class FMorvekReelLists
{
public:
    [[nodiscard]] static std::vector<FMorvekReelCue> ShotList();
    [[nodiscard]] static std::vector<FMorvekReelCue> AttackList();
    [[nodiscard]] static std::vector<FMorvekReelCue> HazardList();

    // The title card with one attack (and, with a hazard, its request): 4 steps, 5 with a hazard.
    static void AddAttackCard(std::vector<FMorvekReelCue>& Out, const FString& Title, const FString& AttackID, const FString& Hazard, float SettleSeconds);
    // The title card with one hazard: 4 steps.
    static void AddHazardCard(std::vector<FMorvekReelCue>& Out, const FString& Title, const FString& Hazard, float PauseSeconds);
    // Close in to 200 cm, wait (2 s at most) to be within 240, then strike Count times.
    static void AddStrikeSteps(std::vector<FMorvekReelCue>& Out, int32 Count);

    [[nodiscard]] static const std::vector<FMorvekReelAttackRow>& AttackRows();
    [[nodiscard]] static const std::vector<FMorvekReelHazardRow>& HazardRows();
};
