#pragma once
// The "Dining" scene: the dining room alone at the origin, the player on its lane.

#include "Scenes/MorvekSceneBuilder.h"

class AMorvekDiningScene : public AMorvekSceneBuilder
{
    MORVEK_CLASS(AMorvekDiningScene, AMorvekSceneBuilder)
public:
    [[nodiscard]] FName GetSceneName() const override { return FName("Dining"); }
    // Spawns the room; the start stands 900 cm behind the room's origin on its lane, 100 cm up
    // ((-900, 0, 100) when the room could not be spawned).
    FTransform BuildScene() override;
};
