#pragma once
// UMorvekTutorialTestSubsystem: exists only with "-MorvekTutorialTest", in game worlds; at world
// begin play it spawns the tutorial self-test's actor (a fresh one in every world of the run).

#include "Framework/WorldSubsystem.h"

class UMorvekTutorialTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekTutorialTestSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    [[nodiscard]] bool DoesSupportWorldType(const EWorldType::Type WorldType) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
