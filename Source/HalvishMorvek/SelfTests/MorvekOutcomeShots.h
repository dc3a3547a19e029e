#pragma once
// UMorvekOutcomeShots ("-MorvekOutcomeShots"): a passive capture. Whenever the player answers a
// blow with a perfect parry, a guard or a dodge, it takes one picture with the UI 0.32 s after the
// outcome, Saved/OutcomeShots/"PERFECT PARRY.png", "GUARDED.png" or "DODGED.png", once each per
// world. It never drives the game and never ends it. Game worlds only; world time.

#include "CoreMinimal.h"
#include "Framework/TickableWorldSubsystem.h"
#include "Player/DefenseOutcome.h"

#include <set>

class UMorvekOutcomeShots : public UTickableWorldSubsystem
{
    MORVEK_CLASS(UMorvekOutcomeShots, UTickableWorldSubsystem)
public:
    static constexpr float DelaySeconds = 0.32f;
    static constexpr float WindowSeconds = 0.2f;   // after the delay; a longer frame skips the outcome

    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void Tick(float DeltaTime) override;

    // The picture's name for an outcome worth one; empty for None and Hit.
    [[nodiscard]] static FString LabelFor(EDefenseOutcome Outcome);
    // True once for an outcome LabelFor names, when SecondsSince lies in the window and it was not
    // taken yet (it is then taken).
    bool TakeIfDue(EDefenseOutcome Outcome, float SecondsSince);

    std::set<EDefenseOutcome> Captured;
};
