#pragma once
// UMorvekDreamActorsWorldSubsystem: present in every game world; at world begin play it spawns the
// dream-actors test (AMorvekDreamActorsTest) when "-MorvekDreamActorsTest" or
// "-MorvekDreamActorsShots" is on the command line. Nothing otherwise.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekDreamActorsWorldSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekDreamActorsWorldSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
    // Either switch.
    [[nodiscard]] static bool IsSwitchOn();
};
