#pragma once
// UMorvekShowcaseSubsystem: in every world, at begin play, spawns the presentation captures whose
// switches are on: "-MorvekShowcase" (AMorvekShowcaseActor), "-MorvekTurnaround"
// (AMorvekTurnaroundActor, with the boss's rest-pose model registered for its last series) and
// "-MorvekArenaWide" (AMorvekArenaWideActor) and "-MorvekDemoReel" (AMorvekDemoReelActor).

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekShowcaseSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekShowcaseSubsystem, UWorldSubsystem)
public:
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
