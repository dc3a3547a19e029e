#pragma once
// FMorvekVfxDefenceCase: one exchange of the effects self-test: the boss performs Attack once and
// the player answers it with Defence, pressed a fixed time before the blow; shots are taken at
// fixed moments of the wind-up and after the outcome. Times in seconds of world time.

#include "CoreMinimal.h"

#include <vector>

enum class EMorvekVfxDefence : uint8
{
    PerfectParry,
    Guard,
    TakeHit,
    Dodge,
};

struct FMorvekVfxAfterShot
{
    float Delay = 0.0f;   // after the outcome
    FString Name;
};

struct FMorvekVfxDefenceCase
{
    FString Attack;
    EMorvekVfxDefence Defence = EMorvekVfxDefence::TakeHit;
    float TelegraphShare = 0.0f;   // share of the wind-up for the telegraph shot; 0 = none
    FString TelegraphShot;
    FString LateShot;              // at most 0.11 s before the blow; empty = none
    std::vector<FMorvekVfxAfterShot> AfterShots;
    float CounterDelay = 0.0f;     // the player swings back this long after the outcome; 0 = no counter
    FString CounterShot;           // when the counter swing lands
    float Settle = 0.6f;           // the case ends this long after the outcome

    // "perfect parry", "guard", "take hit", "dodge".
    [[nodiscard]] static const char* DefenceName(EMorvekVfxDefence Defence);
    // "<defence> vs <attack>": the prefix of the case's sentences.
    [[nodiscard]] FString GetName() const;
};
