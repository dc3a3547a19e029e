#pragma once
// UMorvekFlipShotsSubsystem: present in every world; at world begin play it spawns the flip shots
// capture when "-MorvekFlipShots" is on and the world is a game world.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekFlipShotsSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekFlipShotsSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
