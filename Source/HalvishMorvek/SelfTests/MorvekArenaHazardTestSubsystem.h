#pragma once
// UMorvekArenaHazardTestSubsystem: exists only under "-MorvekArenaTest" (in the worlds the engine
// gives world subsystems) and spawns the arena hazard self-test's actor when the world begins play.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekArenaHazardTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekArenaHazardTestSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
