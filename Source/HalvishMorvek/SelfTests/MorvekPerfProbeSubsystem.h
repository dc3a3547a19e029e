#pragma once
// UMorvekPerfProbeSubsystem: exists only under "-MorvekPerfProbe"; at each world's begin play it
// spawns the performance probe (AMorvekPerfProbe).

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekPerfProbeSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekPerfProbeSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
