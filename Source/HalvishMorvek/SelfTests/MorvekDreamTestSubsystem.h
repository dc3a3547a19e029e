#pragma once
// UMorvekDreamTestSubsystem: exists only with "-MorvekDreamTest" or "-MorvekDreamShots"; at world
// begin play it spawns the dream self-test when the world holds a dream scene, its shots flag set
// from "-MorvekDreamShots".

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekDreamTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekDreamTestSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
