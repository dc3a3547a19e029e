#pragma once
// UMorvekDreamBandsTestSubsystem: exists only with "-MorvekDreamBandsTest"; at world begin play it
// spawns the ground-bands test when the world holds a dream scene.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekDreamBandsTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekDreamBandsTestSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
