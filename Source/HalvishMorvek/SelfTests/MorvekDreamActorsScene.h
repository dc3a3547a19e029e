#pragma once
// AMorvekDreamActorsScene: the "DreamActors" stage of the dream-actors self-test. A long floor and
// back wall with every dream enemy and prop kind lined up along one lane (the side-view plane,
// Y = 0), each spawned through the dream actor registry with its object record. The dream origin
// is moved so that dream pixel (992, 480) is the world origin: the floor's top is Z = 0.

#include "CoreMinimal.h"
#include "Dream/MorvekDreamActorRegistry.h"
#include "Scenes/MorvekSceneBuilder.h"

#include <vector>

// One actor of the stage: its registry kind, dream pixel and object record.
struct FMorvekDreamActorsStageEntry
{
    FName Kind;
    float X = 0.0f;   // dream px
    float Y = 0.0f;   // dream px
    FMorvekDreamRecord Record;
};

class AMorvekDreamActorsScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekDreamActorsScene, AMorvekSceneBuilder)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("DreamActors"); }
    // Sets the dream origin, builds the floor, wall, lights and post-process, spawns the ten actors;
    // returns the player start (0, 0, 92).
    FTransform BuildScene() override;

    // World origin of dream pixel (0, 0) on this stage (cm).
    [[nodiscard]] static FVector GetStageOrigin() { return FVector(-3968.0, 0.0, 1920.0); }
    // The ten actors in spawn order.
    [[nodiscard]] static const std::vector<FMorvekDreamActorsStageEntry>& GetStageEntries();

    int32 SpawnedCount = 0;   // actors the registry returned
};
