#pragma once
// A game world with the arena's director and hazards set up as the boss scene sets them up, for
// the arena tests. Without a player the hazards aim at their defaults; BeginPlay binds the
// hazard service. Step() advances the world in fixed 10 ms steps.

#include "Arena/MorvekArenaDirector.h"
#include "Arena/MorvekArenaHazards.h"
#include "Boss/MorvekArenaHazardSubsystem.h"
#include "Support/PropTestWorld.h"

class FArenaTestWorld : public FPropTestWorld
{
protected:
    // Spawns the director (built when bBuild) and the hazards, and sets them up.
    void MakeArena(bool bBuild = false)
    {
        Director = World->SpawnActor<AMorvekArenaDirector>(FVector::ZeroVector, FRotator());
        if (bBuild)
            Director->BuildArena();
        Hazards = World->SpawnActor<AMorvekArenaHazards>(FVector::ZeroVector, FRotator());
        Hazards->Setup(Director);
    }

    [[nodiscard]] UMorvekArenaHazardSubsystem* Service() const { return UMorvekArenaHazardSubsystem::Get(World); }

    // Steps until the claws are out (at most Seconds).
    void WaitForClaws(double Seconds = 5.0)
    {
        for (int32 I = 0; I < int32(Seconds * 100.0) && Hazards->ClawPhase != EMorvekClawPhase::Out; ++I)
            Step(1);
    }

    AMorvekArenaDirector* Director = nullptr;
    AMorvekArenaHazards* Hazards = nullptr;
};
