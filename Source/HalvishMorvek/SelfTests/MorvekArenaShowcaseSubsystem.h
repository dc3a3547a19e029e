#pragma once
// UMorvekArenaShowcaseSubsystem: under "-MorvekArenaShots" (the screenshot tour) or
// "-MorvekArenaPerf" (the frame-rate capture; it wins when both are given) spawns the showcase
// actor when the world begins play. Nothing in a world without either switch.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekArenaShowcaseSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekArenaShowcaseSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
