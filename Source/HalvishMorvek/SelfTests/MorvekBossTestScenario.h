#pragma once
// The boss self-test's scenario record and its scripted defence, and the built list with its
// filters. A standard scenario (Check 0) plays one attack row with one scripted answer per hit and
// states what the hits, the damage and the stagger must come to; a topic scenario hands its frames
// to the numbered topic check of AMorvekBossTest. Distances in cm, damage in HP, times in seconds.

#include "CoreMinimal.h"
#include "Player/RealityMode.h"

#include <string_view>
#include <vector>

// The scripted answer to one hit; any other value does nothing.
enum class EBossTestDefence : uint8
{
    None = 0,       // do nothing
    Parry = 1,      // perfect parry
    Guard = 2,      // hold the guard early
    Dash = 3,       // dash through
    Jump = 4,       // jump over
    StepBack = 5,   // walk out of reach
    SideDash = 6,   // dash sideways (3D)
};

struct FMorvekBossTestScenario
{
    FString Name;                                  // the sentence every harness line begins with
    FString AttackID;                              // the row played; may be empty for a topic
    ERealityMode View = ERealityMode::Side2D;      // the view the player is put in
    float StartDistanceCm = 300.0f;                // player placed this far in front of the boss
    std::vector<uint8> Defences;                   // EBossTestDefence per hit, in hit order
    std::vector<uint8> Expected;                   // EBossHitResult per hit, in hit order
    float ExpectedDamage = 0.0f;                   // not counting the arena's hazards
    bool bExpectStagger = false;                   // staggered when the attack is over
    bool bCounter = false;                         // strike once after the verdict, judge the bonus
    FString ShotName;                              // base name of its screenshots; empty: none
    std::vector<FString> Cues;                     // cues the boss must fire, in this order
    int32 Check = 0;                               // topic check number; 0 standard
    int32 CheckParam = 0;
    float TimeLimitSeconds = 30.0f;
};

// The full list in run order. Entry 134 (no Cut seam) only when SceneLabel is "Boss" (any case),
// entry 138 (the flow) only when SceneLabel is not empty.
[[nodiscard]] std::vector<FMorvekBossTestScenario> BuildBossTestScenarios(const FString& SceneLabel);

// Applies the command line's filters in place, in order: "-MorvekBossTestShots" keeps the entries
// with a ShotName and those of check 33; "-MorvekBossTestOnly=" keeps the names holding one of its
// "|"-separated words; "-MorvekBossTestSkip=" drops the names holding one. Words match as
// substrings without regard to case; empty words are dropped. Order is kept.
void FilterBossTestScenarios(std::vector<FMorvekBossTestScenario>& Scenarios, std::string_view CommandLine);
