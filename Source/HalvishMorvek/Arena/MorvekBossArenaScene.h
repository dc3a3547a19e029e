#pragma once
// AMorvekBossArenaScene: the scene "Boss": the arena with its hazards and flat side-view picture,
// and the boss 2200 cm in front of the player's start, facing back toward it. The fight itself is
// begun by the boss fight subsystem.

#include "CoreMinimal.h"
#include "Scenes/MorvekSceneBuilder.h"

class AMorvekArenaDirector;
class AMorvekArenaFlat;
class AMorvekArenaHazards;
class AMorvekBoss;

class AMorvekBossArenaScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekBossArenaScene, AMorvekSceneBuilder)
public:
    TObjectPtr<AMorvekArenaFlat> Flat;
    TObjectPtr<AMorvekBoss> Boss;
    TObjectPtr<AMorvekArenaDirector> Arena;
    TObjectPtr<AMorvekArenaHazards> Hazards;

    [[nodiscard]] FName GetSceneName() const override { return FName("Boss"); }
    FTransform BuildScene() override;

private:
    void EnsureFloor(const FVector& Start);
};
