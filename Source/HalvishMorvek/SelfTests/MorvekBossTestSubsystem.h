#pragma once
// UMorvekBossTestSubsystem: made only when the command line holds "-MorvekBossTest" (game and
// play-in-editor worlds); at world begin-play it spawns the one boss test actor. No state.

#include "CoreMinimal.h"
#include "Framework/WorldSubsystem.h"

class UMorvekBossTestSubsystem : public UWorldSubsystem
{
    MORVEK_CLASS(UMorvekBossTestSubsystem, UWorldSubsystem)
public:
    [[nodiscard]] bool ShouldCreateSubsystem(UObject* Outer) const override;
    void OnWorldBeginPlay(UWorld& InWorld) override;
};
