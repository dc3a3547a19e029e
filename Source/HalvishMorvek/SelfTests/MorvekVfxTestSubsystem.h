#pragma once
// UMorvekVfxTestSubsystem: in every world, at begin play, spawns the effects self-test
// (AMorvekVfxTestActor) when "-MorvekVfxTest" is on the command line.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekVfxTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekVfxTestSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
