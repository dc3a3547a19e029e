#pragma once
// UMorvekBoss2DTestSubsystem: at world begin play spawns the boss 2D self-test actor when
// "-MorvekBoss2DTest" or "-MorvekBoss2DShots" is on the command line; the actor runs in shots mode
// only when the first is not there. No state.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekBoss2DTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekBoss2DTestSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
    // True when the command line asks for the shots mode (shots without the test).
    [[nodiscard]] static bool IsShotsOnly(const FString& CommandLine);
};
