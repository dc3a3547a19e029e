#pragma once
// AMorvekArenaStriker: the invisible attacker of the arena hazards' blows. The hazards move it
// onto the player before each blow; it hands every defence outcome back to the hazards' list.
// It never ticks, collides or draws.

#include "CoreMinimal.h"
#include "Framework/Actor.h"
#include "Player/MorvekAttacker.h"

class AMorvekArenaHazards;

class AMorvekArenaStriker : public AActor, public IMorvekAttacker
{
    MORVEK_CLASS(AMorvekArenaStriker, AActor)
public:
    AMorvekArenaStriker();

    // Appends the outcome to the hazards' Outcomes while the hazards live.
    void OnDefenseOutcome(EDefenseOutcome Outcome, const FAttackTiming* Attack) override;

    TWeakObjectPtr<AMorvekArenaHazards> Hazards;
};
